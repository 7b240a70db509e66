/*
 * Shows a modal QMessageBox built from a style number and maps the button pressed back to an
 * answer number. While a handler set by SetMessageBoxHandler is present, the text and style go to
 * the handler instead.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
// A function-local static, so the handler exists from first use whatever the order of startup.
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}
}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

int MsgBox(QWidget* owner, const std::string& text, int style) {
  return MsgBox(owner, text, style, QApplication::applicationDisplayName().toStdString());
}

int MsgBox(QWidget* owner, const std::string& text, int style, const std::string& title) {
  if (Handler()) return Handler()(text, style);

  QMessageBox box(owner ? owner : QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(text));
  // The low four bits pick the buttons and the next four the icon, with 256 above both: style 308
  // (256 + 48 + 4) gives Yes/No, a warning icon and No as default.
  switch (style & 0xF0) {
    case BoxStop: box.setIcon(QMessageBox::Critical); break;
    case BoxExclamation: box.setIcon(QMessageBox::Warning); break;
    case BoxInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  QList<QMessageBox::StandardButton> buttons;
  switch (style & 0xF) {
    case BoxYesNoCancel: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case BoxYesNo: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    default: buttons = {QMessageBox::Ok}; break;
  }
  for (auto b : buttons) box.addButton(b);
  // The second button becomes default only where there is one; a lone OK stays default.
  const int defaultIndex = (style & BoxSecondDefault) && buttons.size() > 1 ? 1 : 0;
  box.setDefaultButton(buttons[defaultIndex]);
  if (buttons.contains(QMessageBox::Cancel)) box.setEscapeButton(QMessageBox::Cancel);
  else if (buttons.size() == 1) box.setEscapeButton(QMessageBox::Ok);

  switch (box.exec()) {
    case QMessageBox::Yes: return AnswerYes;
    case QMessageBox::No: return AnswerNo;
    case QMessageBox::Cancel: return AnswerCancel;
    // Any other result counts as Cancel where the box offers Cancel, else as OK.
    default: return buttons.contains(QMessageBox::Cancel) ? AnswerCancel : AnswerOk;
  }
}

}  // namespace platform
