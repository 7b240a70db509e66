/*
 * Gives each tool strip its fixed size and hides it at first. Once its controls exist, it shows
 * them and passes them the window's state, and it sizes captions to their text each time the strip
 * shows.
 */
#include "app/DrawToolStrip.h"

#include <QCheckBox>
#include <QLabel>

#include "app/fMain.h"

namespace {

constexpr int kStripWidth = 315;
constexpr int kStripHeight = 21;

}  // namespace

DrawToolStrip::DrawToolStrip(QWidget& Parent, fMain& Window) : QFrame(&Parent), m_window(Window) {
  setFrameShape(QFrame::NoFrame);
  resize(kStripWidth, kStripHeight);
  hide();
}

void DrawToolStrip::pvBuilt() {
  // Controls added to a window already shown stay hidden until shown.
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) control->show();
  // A hidden strip leaves its captions for showEvent to fit.
  if (isVisible()) pvFitCaptions();
  ShowState(m_window.DrawToolsState());
}

void DrawToolStrip::pvFitCaptions() {
  for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) l->adjustSize();
  for (QCheckBox* c : findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) c->adjustSize();
}

void DrawToolStrip::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // On the first show, Build runs pvBuilt; the strip counts as visible by then, so the captions
  // are fitted there.
  if (IsBuilt()) pvFitCaptions();
  else Build();
}
