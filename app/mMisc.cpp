#include "app/mMisc.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr const char* kEdgeName = "vexaBorderEdge";

// A frame laid over a widget that paints itself, kept at the widget's size,
// drawn above its content and blind to the mouse.
class BorderEdge : public QFrame {
 public:
  explicit BorderEdge(QWidget& host) : QFrame(&host) {
    setObjectName(kEdgeName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host.rect());
    host.installEventFilter(this);
    raise();
    show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == parent() && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded)) {
      setGeometry(parentWidget()->rect());
      raise();
    }
    return false;
  }
};

void ApplyFrameStyle(QFrame& frame, int style) {
  switch (style) {
    case 0: frame.setFrameStyle(QFrame::NoFrame | QFrame::Plain); break;
    case 1:
      frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
      frame.setLineWidth(1);
      break;
    case 2:
      frame.setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
      frame.setLineWidth(2);
      break;
    default: break;
  }
}

}  // namespace

void SetPushButtonStyle(QPushButton& Button) { Button.setFlat(false); }

void SetBorderStyle(QWidget& Window, int Style) {
  if (Style < 0 || Style > 2) return;
  if (auto* frame = qobject_cast<QFrame*>(&Window)) {
    ApplyFrameStyle(*frame, Style);
    return;
  }
  auto* edge = Window.findChild<QFrame*>(kEdgeName, Qt::FindDirectChildrenOnly);
  if (!edge) {
    if (Style == 0) return;
    edge = new BorderEdge(Window);
  }
  ApplyFrameStyle(*edge, Style);
}

void SetComboDropSize(QComboBox& Combo, int DropWidth, int DropHeight) {
  // Styles that pop the list up over the combo show every item, up to the
  // screen's height; a list dropped below the combo keeps to the rows asked for.
  if (!Combo.styleSheet().contains("combobox-popup"))
    Combo.setStyleSheet(Combo.styleSheet() + "QComboBox { combobox-popup: 0; }");
  Combo.view()->setMinimumWidth(DropWidth);
  // The height given covers the combo and its dropped list, as for a
  // drop-down list box.
  const int row = std::max(1, Combo.view()->sizeHintForRow(0) > 0 ? Combo.view()->sizeHintForRow(0)
                                                                   : Combo.fontMetrics().height());
  Combo.setMaxVisibleItems(std::max(1, (DropHeight - Combo.sizeHint().height()) / row));
}

QFont DesignFont() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), font.family()});
  font.setPointSizeF(8.25);
  return font;
}

void SetFixedDialogFrame(QDialog& Dialog, const std::string& Caption, int Width, int Height) {
  Dialog.setWindowTitle(QString::fromStdString(Caption));
  // Whether the caption shows an icon is the window manager's choice.
  Dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
  Dialog.setFont(DesignFont());
  Dialog.setFixedSize(Width, Height);
}

QPushButton* MakeDialogButton(QDialog& Dialog, const std::string& Caption, int Left, int Top) {
  auto* button = new QPushButton(QString::fromStdString(Caption), &Dialog);
  button->setGeometry(Left, Top, 70, 26);
  SetPushButtonStyle(*button);
  return button;
}

cFixedDialog::cFixedDialog(const std::string& Caption, int Width, int Height) {
  SetFixedDialogFrame(*this, Caption, Width, Height);
}

void cFixedDialog::OkClick() {
  m_bCancel = false;
  accept();
}

void cFixedDialog::reject() {
  m_bCancel = true;
  QDialog::reject();
}

void cFixedDialog::closeEvent(QCloseEvent* e) {
  reject();
  m_bUnloaded = true;
  e->accept();
}
