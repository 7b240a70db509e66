/*
 * Tests the kavobutton control with GoogleTest: the access key taken from its caption, the order
 * of events it raises for mouse, key, hover, focus and activation input, its draw state and mouse
 * grab, and how its properties are stored in and read from a PropertyBag. The event tests use the
 * ButtonTest fixture and the helpers in ButtonFixtures.h to send input, then compare an EventLog's
 * text or counts with the expected ones. Table-driven tests loop over local case arrays under
 * SCOPED_TRACE. Several of them drop every signal connection at the end of each pass, so the next
 * pass's log starts with none. The property tests build their controls directly, without the
 * fixture.
 */
#include "pushbutton/kavobutton.h"

#include <QShortcutEvent>
#include <QTimer>
#include <functional>

#include "ButtonFixtures.h"
#include "platform/MessageBox.h"

namespace {

using namespace button_test;

// Each row pairs a caption with the access key expected from it, lower-cased, or with an empty
// key. For example "A&&B&c" gives "c", while "A&&B", "Save&", a lone "&" and "A&&B&&C&d" give
// none. The mixed-script row expects a marked Latin letter among multi-byte characters to still
// give "y".
TEST(kavobuttonAccessKey, MarkedCharacterLowerCased) {
  const struct {
    const char* caption;
    const char* key;
  } cases[] = {
      {"&OK", "o"},    {"&Save", "s"},   {"A&&B&c", "c"}, {"A&&B", ""},    {"&&&&x", ""},
      {"Save&", ""},   {"&", ""},        {"S", ""},       {"", ""},        {"No key", ""},
      {"A&&B&&C&d", ""}, {"提交&Y意见", "y"}, {"&&x&", ""},
  };
  // One control serves every row, so each SetCaption must fully replace the last key. The row
  // "A&&B" comes right after "A&&B&c" and still has to read empty.
  kavobutton b;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    b.SetCaption(c.caption);
    EXPECT_EQ(b.AccessKey(), c.key);
  }
}

using kavobuttonEvents = ButtonTest;

// The rows probe release points on and just inside the bounds the table implies, 0 to 75 across
// and 0 to 25 down. A release at 0.5 or 74.5 clicks, while one at exactly 0 or 75, or beyond, logs
// only Down and Up.
TEST_F(kavobuttonEvents, ClickNeedsReleaseStrictlyInside) {
  const struct {
    double x, y;
    bool click;
  } cases[] = {{0, 12, false},   {0.5, 12, true},  {74.5, 12, true}, {75, 12, false},
               {37, 0, false},   {37, 0.5, true},  {37, 24.5, true}, {37, 25, false},
               {-3, 12, false},  {37, 40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // A new log for each row, so its text holds only this row's press and release.
    EventLog log(*b);
    Press(*b, Inside());
    Release(*b, QPointF(c.x, c.y));
    EXPECT_EQ(log.Text(), c.click ? "Down 1, Click, Up 1" : "Down 1, Up 1");
    // Removes every connection from the control's signals before the next row connects its own
    // log.
    QObject::disconnect(b, nullptr, nullptr, nullptr);
  }
}

// A right-button press and release are expected to raise only "Up 2": no Down and no Click.
TEST_F(kavobuttonEvents, RightButtonRaisesOnlyItsRelease) {
  EventLog log(*b);
  Press(*b, Inside(), Qt::RightButton);
  Release(*b, Inside(), Qt::RightButton);
  EXPECT_EQ(log.Text(), "Up 2");
}

// The first hover raises Move before Enter and draws the hot state.
TEST_F(kavobuttonEvents, HoverPressAndLeave) {
  EventLog log(*b);
  Hover();
  EXPECT_EQ(log.Text(), "Move, Enter");
  EXPECT_EQ(b->DrawState(), StateHot);
  Hover();  // already inside: no second entry
  EXPECT_EQ(log.Count("Enter"), 1);
  Press(*b, Inside());
  EXPECT_EQ(b->DrawState(), StatePressed);
  // After a press draws the pressed state, the release inside is checked next.
  Release(*b, Inside());
  // The look follows the pointer at once: hot, without waiting for a move.
  EXPECT_EQ(b->DrawState(), StateHot);
  // Cleared so that the next check sees only what the Leave raises.
  log.Clear();
  Send(*b, QEvent::Leave);
  EXPECT_EQ(log.Text(), "Leave");
  EXPECT_EQ(b->DrawState(), StateNormal);
  EXPECT_FALSE(b->IsMouseInside());
}

// Releasing outside after a press must both draw the normal state and leave no widget grabbing the
// mouse.
TEST_F(kavobuttonEvents, ReleaseOutsideShowsNormalAtOnce) {
  Hover();
  Press(*b, Inside());
  Release(*b, Outside());
  EXPECT_EQ(b->DrawState(), StateNormal);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A release outside ends the capture, and the platform then tells the control
// the pointer left, which it knows already from the moves outside.
TEST_F(kavobuttonEvents, ReleaseOutsideRaisesNoFurtherLeave) {
  Hover();
  Press(*b, Inside());
  EventLog log(*b);
  // A held move outside raises at least one Leave. The count is kept so the platform's later Leave
  // can be shown to add none.
  Move(*b, Outside(), Qt::LeftButton);
  const int leaves = log.Count("Leave");
  EXPECT_GE(leaves, 1);
  Release(*b, Outside());
  // Stands for the leave the platform sends once the grab ends. The count must not grow.
  Send(*b, QEvent::Leave);
  EXPECT_EQ(log.Count("Leave"), leaves);
  // Released outside with no move between, the leave is the only one.
  Hover();
  // Second half: press and release with no move between, so no Leave has been raised yet.
  Press(*b, Inside());
  log.Clear();
  Release(*b, Outside());
  Send(*b, QEvent::Leave);
  // The release outside logs "Up 1" with no Click, and the platform's Leave is then the single
  // Leave raised.
  EXPECT_EQ(log.Text(), "Up 1, Leave");
}

// The platform reports a leave from within its own dispatch, which reads the
// control afterwards: the look changes at once, MouseLeave follows once the
// dispatch is over, and before anything else the pointer does on the control.
TEST_F(kavobuttonEvents, PlatformLeaveIsRaisedAfterItsDispatch) {
  Hover();
  EventLog log(*b);
  QEvent leave(QEvent::Leave);
  // sendEvent delivers the Leave at once. The log stays empty while the draw state and the inside
  // flag already change.
  QCoreApplication::sendEvent(b, &leave);
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(b->DrawState(), StateNormal);
  EXPECT_FALSE(b->IsMouseInside());
  // The next pointer activity first raises the held-back Leave, giving "Leave, Move, Enter".
  Hover();
  EXPECT_EQ(log.Text(), "Leave, Move, Enter");
  // Delivering the posted events afterwards must not raise that Leave a second time.
  QCoreApplication::sendPostedEvents(b);
  EXPECT_EQ(log.Count("Leave"), 1);
}

// A handler that ends the control: nothing of it is read afterwards (run
// under AddressSanitizer).
TEST_F(kavobuttonEvents, HandlersMayEndTheControl) {
  using Drive = std::function<void(kavobutton&)>;
  // The point "in" lies inside the 75 by 25 control built below; "out" at x 95 lies beyond its
  // right edge.
  const QPointF in(37.5, 12.5), out(95, 12.5);
  const struct {
    const char* name;
    void (kavobutton::*signal)();
    int nth;  // the handler ends the control at this raising of the event
    // The input that should make the control raise the signal in this row.
    Drive drive;
  } cases[] = {
      {"MouseLeave of a move outside", &kavobutton::MouseLeave, 1,
       [=](kavobutton& w) {
         Move(w, in);
         Move(w, out);
       }},
      {"MouseLeave that the move's leave tracking brings", &kavobutton::MouseLeave, 2,
       [=](kavobutton& w) {
         // With nth set to 2, the control is deleted only if these same two moves raise MouseLeave
         // twice, so it must survive the first raising.
         Move(w, in);
         Move(w, out);
       }},
      {"MouseLeave of the pointer leaving", &kavobutton::MouseLeave, 1,
       [=](kavobutton& w) {
         Move(w, in);
         Send(w, QEvent::Leave);
       }},
      {"Click of a release", &kavobutton::Click, 1,
       [=](kavobutton& w) {
         Press(w, in);
         Release(w, in);
       }},
      {"Click of Enter", &kavobutton::Click, 1, [](kavobutton& w) { KeyPress(w, Qt::Key_Return); }},
      {"Click of a Space release", &kavobutton::Click, 1,
       [](kavobutton& w) {
         // Space pressed and then released clicks on the release, and that Click deletes the
         // control.
         KeyPress(w, Qt::Key_Space);
         KeyRelease(w, Qt::Key_Space);
       }},
      {"Click of a Space release that a mouse press finishes", &kavobutton::Click, 1,
       [=](kavobutton& w) {
         KeyPress(w, Qt::Key_Space);
         // The release carries the next key time and waits for a possible repeated press. The
         // mouse press that follows finishes the wait, and its Click deletes the control.
         SendKey(w, QEvent::KeyRelease, Qt::Key_Space, {}, false, NextKeyTime());
         Press(w, in);
       }},
      {"Click of a Space release that a key press finishes", &kavobutton::Click, 1,
       [](kavobutton& w) {
         KeyPress(w, Qt::Key_Space);
         // As the row above, but the wait is finished by a key press of A.
         SendKey(w, QEvent::KeyRelease, Qt::Key_Space, {}, false, NextKeyTime());
         KeyPress(w, Qt::Key_A);
       }},
      {"DblClick", &kavobutton::DblClick, 1,
       [=](kavobutton& w) {
         Press(w, in);
         Release(w, in);
         // The double click after a full click raises DblClick, whose handler deletes the control.
         DoubleClick(w, in);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new control for every row, since each handler deletes its own.
    auto* w = new kavobutton(&host);
    w->resize(75, 25);
    w->show();
    // A QPointer turns null once the widget is destroyed, which is how the row tells that the
    // deletion happened.
    QPointer<kavobutton> alive(w);
    int raised = 0;
    // The lambda counts raisings by reference and deletes the control at the nth, leaving later
    // handling nothing to read.
    QObject::connect(w, c.signal, [&raised, &c, w] {
      if (++raised == c.nth) delete w;
    });
    c.drive(*w);
    // Passes only when the handler has run nth times. Any later read of the freed control is left
    // for AddressSanitizer to report.
    EXPECT_TRUE(alive.isNull());
  }
}

TEST_F(kavobuttonEvents, CapturedMovesOutsideDoNotDrawTheHotLook) {
  Look(StyleGlossyLight, 65, 25);
  // Sets the glossy light look at 65 by 25, then takes the pixel at (32, 5) in the normal state as
  // the reference.
  const uint32_t normal = Px(*b, 32, 5);
  Hover();
  Press(*b, Inside());
  EventLog log(*b);
  // Three held moves outside, each shifted one pixel further, must keep the normal state and pixel
  // and raise no Enter.
  for (int i = 0; i < 3; ++i) Move(*b, Outside() + QPointF(i, 0), Qt::LeftButton);
  EXPECT_EQ(b->DrawState(), StateNormal);
  EXPECT_FALSE(b->IsMouseInside());
  EXPECT_EQ(Px(*b, 32, 5), normal);
  EXPECT_EQ(log.Count("Enter"), 0);
  // Back over the button with the button still held: entered, then pressed.
  Move(*b, Inside(), Qt::LeftButton);
  EXPECT_EQ(log.Count("Enter"), 1);
  // The pressed state is checked after a second held move inside, not after the first.
  Move(*b, Inside(), Qt::LeftButton);
  EXPECT_EQ(b->DrawState(), StatePressed);
}

TEST_F(kavobuttonEvents, DoubleClickOrder) {
  EventLog log(*b);
  Press(*b, Inside());
  Release(*b, Inside());
  // The double click lands right after a complete click and leaves the pressed state drawn until
  // its release.
  DoubleClick(*b, Inside());
  EXPECT_EQ(b->DrawState(), StatePressed);
  Release(*b, Inside());
  // The double click raises Down before DblClick, and its release raises Click before Up, just as
  // the first click does.
  EXPECT_EQ(log.Text(), "Down 1, Click, Up 1, Down 1, DblClick, Click, Up 1");
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(kavobuttonEvents, RightDoubleClickRaisesNoDoubleClick) {
  EventLog log(*b);
  Press(*b, Inside(), Qt::RightButton);
  Release(*b, Inside(), Qt::RightButton);
  DoubleClick(*b, Inside(), Qt::RightButton);
  Release(*b, Inside(), Qt::RightButton);
  // Each right release raises only "Up 2", and the right double click in between raises nothing.
  EXPECT_EQ(log.Text(), "Up 2, Up 2");
}

TEST_F(kavobuttonEvents, SpacePressesAndClicksOnRelease) {
  EventLog log(*b);
  KeyPress(*b, Qt::Key_Space);
  EXPECT_EQ(b->DrawState(), StatePressed);
  // Space draws the pressed state and grabs the mouse until its release.
  EXPECT_EQ(QWidget::mouseGrabber(), b);
  KeyRelease(*b, Qt::Key_Space);
  // The log shows Click ahead of the KeyUp of the same release; 32 is the code of the Space key.
  EXPECT_EQ(log.Text(), "KeyDown 32, Click, KeyUp 32");
  EXPECT_EQ(b->DrawState(), StateNormal);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(kavobuttonEvents, SpaceAutoRepeatNeitherFlipsNorClicksAgain) {
  for (bool checkBox : {false, true}) {
    SCOPED_TRACE(checkBox ? "check box" : "push button");
    b->SetCheckBoxMode(checkBox);
    // Reset each pass; in push-button mode SetValue keeps false anyway, as a later test shows.
    b->SetValue(false);
    EventLog log(*b);
    KeyPress(*b, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
      // Three release and press pairs passed with the trailing true, the form taken as
      // auto-repeat.
      KeyRelease(*b, Qt::Key_Space, Qt::NoModifier, true);
      KeyPress(*b, Qt::Key_Space, Qt::NoModifier, true);
    }
    EXPECT_EQ(b->Value(), checkBox);  // flipped once by the first press only
    KeyRelease(*b, Qt::Key_Space);
    // Only the final real release clicks, once, and raises a single KeyUp.
    EXPECT_EQ(log.Count("Click"), 1);
    EXPECT_EQ(log.Count("KeyUp 32"), 1);
    EXPECT_EQ(b->Value(), checkBox);
    QObject::disconnect(b, nullptr, nullptr, nullptr);
  }
}

// X repeats a held key as a release and a press with one timestamp, and Qt
// flags the pair only when the press is queued already: most pairs arrive
// unflagged.
void XRepeat(QWidget& w, quint64 time, bool flagged) {
  // The release comes before the press; both carry the same time and the same flag.
  SendKey(w, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, flagged, time);
  SendKey(w, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, flagged, time);
}

TEST_F(kavobuttonEvents, HeldSpaceOnXClicksOnceWhenReleased) {
  for (bool checkBox : {false, true}) {
    SCOPED_TRACE(checkBox ? "check box" : "push button");
    b->SetCheckBoxMode(checkBox);
    b->SetValue(false);
    EventLog log(*b);
    // The real press at time 50000, not flagged.
    SendKey(*b, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, false, 50000);
    // 1.2 s held: the first repeat after 660 ms, then one every 40 ms; every
    // fourth pair flagged.
    for (int i = 0; i < 13; ++i) XRepeat(*b, 50660 + 40 * i, i % 4 == 3);
    // Each pair ends with its press, so no release waits afterwards.
    EXPECT_FALSE(b->SpaceReleaseWaiting());
    EXPECT_EQ(log.Count("Click"), 0);
    EXPECT_EQ(b->Value(), checkBox);  // flipped by the first press only
    if (!checkBox) {
      EXPECT_EQ(b->DrawState(), StatePressed);
    }
    // 14 key downs: the real press plus one for each of the 13 repeated presses, which are raised
    // but neither flip nor click. With i from 0 to 12, only pairs 3, 7 and 11 are flagged.
    EXPECT_EQ(log.Count("KeyDown 32"), 14);
    // The real release at 51200, 60 ms after the last pair at 51140, with no press following; it
    // is held until the wait is over.
    SendKey(*b, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, false, 51200);
    EXPECT_EQ(log.Count("Click"), 0);  // not before the wait is over
    // Only after AwaitSpaceRelease has run does the held release click once and draw the normal
    // state.
    AwaitSpaceRelease(*b);
    EXPECT_EQ(log.Count("Click"), 1);
    EXPECT_EQ(log.Count("KeyUp 32"), 1);
    EXPECT_EQ(b->Value(), checkBox);
    EXPECT_EQ(b->DrawState(), StateNormal);
    QObject::disconnect(b, nullptr, nullptr, nullptr);
  }
}

// The repeat's press came too late, after the wait ran out: the release has
// clicked, and the rest of the hold clicks and flips no more.
TEST_F(kavobuttonEvents, LateRepeatAfterTheWaitTakesNoSecondPress) {
  b->SetCheckBoxMode(true);
  EventLog log(*b);
  SendKey(*b, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, false, 60000);
  // A release with no repeat press behind it.
  SendKey(*b, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, false, 60660);
  // Once the wait is over the release has clicked, and in check-box mode the first press has
  // flipped the value to true.
  AwaitSpaceRelease(*b);
  // A press carrying the release's time arrives after the wait. It must not start a new press: the
  // value stays true and one Click is counted.
  SendKey(*b, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, false, 60660);
  XRepeat(*b, 60700, false);
  SendKey(*b, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, false, 60900);
  AwaitSpaceRelease(*b);
  EXPECT_EQ(log.Count("Click"), 1);
  EXPECT_TRUE(b->Value());
}

// What ends the wait of a release other than its repeated press: the release
// is handled first, then what came.
TEST_F(kavobuttonEvents, OtherInputFinishesAWaitingSpaceRelease) {
  const struct {
    const char* name;
    std::function<void(kavobutton&)> next;
    const char* events;
  } cases[] = {
      {"a second press", [](kavobutton& w) { SendKey(w, QEvent::KeyPress, Qt::Key_Space, {}, false, 70150); },
       "KeyDown 32, Click, KeyUp 32, KeyDown 32"},
      {"a press with no timestamp after a release with none",
       [](kavobutton& w) { SendKey(w, QEvent::KeyPress, Qt::Key_Space, {}, false, 0); },
       "KeyDown 32, Click, KeyUp 32, KeyDown 32"},
      {"Enter", [](kavobutton& w) { KeyPress(w, Qt::Key_Return); }, "KeyDown 32, Click, KeyUp 32, Click, KeyDown 13"},
      {"a mouse press", [](kavobutton& w) { Press(w, QPointF(10, 10)); }, "KeyDown 32, Click, KeyUp 32, Down 1"},
      {"the focus leaving", [](kavobutton& w) { Focus(w, false); }, "KeyDown 32, Click, KeyUp 32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog log(*b);
    // Only the row whose name mentions no timestamp sends time 0 for both the press and the
    // release.
    const bool untimed = std::string(c.name).find("no timestamp") != std::string::npos;
    SendKey(*b, QEvent::KeyPress, Qt::Key_Space, {}, false, untimed ? 0 : 70000);
    // The release 100 ms after the press waits, as checked next. In the zero-time row the equal
    // times still must not make the next press count as its repeat.
    SendKey(*b, QEvent::KeyRelease, Qt::Key_Space, {}, false, untimed ? 0 : 70100);
    EXPECT_TRUE(b->SpaceReleaseWaiting());
    c.next(*b);
    // The waiting release's Click and KeyUp 32 always come before what the next input raises. With
    // Enter, for example, that input adds "Click, KeyDown 13".
    EXPECT_EQ(log.Text(), c.events);
    // Ends any Space or mouse hold the row left, so the next row starts with nothing held.
    KeyRelease(*b, Qt::Key_Space);
    Release(*b, Outside());
    // Drops this row's connections before the next row connects its log.
    QObject::disconnect(b, nullptr, nullptr, nullptr);
  }
}

TEST_F(kavobuttonEvents, SpaceReleaseClicksOnlyAfterItsPressWasTaken) {
  EventLog log(*b);
  // Alt+Space is the window's, not the button's.
  KeyPress(*b, Qt::Key_Space, Qt::AltModifier);
  // Alt+Space must not draw the pressed state.
  EXPECT_EQ(b->DrawState(), StateNormal);
  KeyRelease(*b, Qt::Key_Space, Qt::AltModifier);
  // A release whose press went elsewhere.
  KeyRelease(*b, Qt::Key_Space);
  // Space while the left button holds the button.
  Hover();
  Press(*b, Inside());
  // Space while the left button holds: one KeyDown 32 is logged across both Space presses, no
  // Click, and the pressed state stays.
  KeyPress(*b, Qt::Key_Space);
  KeyRelease(*b, Qt::Key_Space);
  EXPECT_EQ(b->DrawState(), StatePressed);
  EXPECT_EQ(log.Count("Click"), 0);
  EXPECT_EQ(log.Count("KeyDown 32"), 1);
  // The left button's release gives the single Click.
  Release(*b, Inside());
  EXPECT_EQ(log.Count("Click"), 1);
}

TEST_F(kavobuttonEvents, SpaceHeldKeepsThePressedLookWhenThePointerLeaves) {
  Hover();
  EventLog log(*b);
  KeyPress(*b, Qt::Key_Space);
  // With Space held the Leave clears the inside flag but keeps the pressed look and logs no Leave.
  Send(*b, QEvent::Leave);
  EXPECT_EQ(b->DrawState(), StatePressed);
  EXPECT_FALSE(b->IsMouseInside());
  EXPECT_EQ(log.Count("Leave"), 0);
  // The Space release then draws normal and clicks once.
  KeyRelease(*b, Qt::Key_Space);
  EXPECT_EQ(b->DrawState(), StateNormal);
  EXPECT_EQ(log.Count("Click"), 1);
}

TEST_F(kavobuttonEvents, EnterClicksAndArrowsMoveTheFocus) {
  // A second button at x 100, right of the first, gives the arrow keys a focus target.
  auto* next = new kavobutton(&host);
  next->move(100, 0);
  next->show();
  // The host window is activated and its events run before focus is set, so the focus changes
  // below can take effect.
  host.activateWindow();
  QApplication::processEvents();
  b->setFocus();
  EventLog log(*b);
  // Enter raises Click ahead of its own KeyDown 13.
  KeyPress(*b, Qt::Key_Return);
  EXPECT_EQ(log.Text(), "Click, KeyDown 13");
  // Right moves the focus to the next button, and Up on that one moves it back.
  KeyPress(*b, Qt::Key_Right);
  EXPECT_EQ(host.focusWidget(), next);
  KeyPress(*next, Qt::Key_Up);
  EXPECT_EQ(host.focusWidget(), b);
  // Other keys are raised and left to the host; releases other than Space raise nothing.
  log.Clear();
  KeyPress(*b, Qt::Key_A);
  KeyRelease(*b, Qt::Key_A);
  // Only "KeyDown 65" is logged; the release of A raises nothing.
  EXPECT_EQ(log.Text(), "KeyDown 65");
}

TEST_F(kavobuttonEvents, DisablingReturnsToTheNormalState) {
  Hover();
  Press(*b, Inside());
  // Disabling while pressed draws the normal state, and re-enabling keeps it.
  b->SetEnabled(false);
  EXPECT_EQ(b->DrawState(), StateNormal);
  EXPECT_FALSE(b->isEnabled());
  b->SetEnabled(true);
  EXPECT_EQ(b->DrawState(), StateNormal);
  // Nothing is held any more: a move shows the hot look, not the pressed one.
  Hover();
  EXPECT_EQ(b->DrawState(), StateHot);
  KeyPress(*b, Qt::Key_Space);
  // Disabling during a held Space also ends the mouse grab.
  b->SetEnabled(false);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(b->DrawState(), StateNormal);
}

TEST_F(kavobuttonEvents, GainingTheFocusShowsTheFocusMarks) {
  Look(StyleGlossyLight, 65, 25);
  Activate();
  // Pixel (1, 12) near the left edge, read before focus, must differ from the colour the focus
  // marks draw there.
  const uint32_t before = Px(*b, 1, 12);
  Focus(*b, true);
  EXPECT_EQ(Px(*b, 1, 12), 0xFBD848u);
  EXPECT_NE(before, 0xFBD848u);
  Focus(*b, false);
  // Losing focus brings the pixel back to its unfocused colour.
  EXPECT_EQ(Px(*b, 1, 12), before);
}

TEST_F(kavobuttonEvents, DeactivationDropsWhatIsHeld) {
  Activate();
  EXPECT_TRUE(b->IsParentActive());
  Hover();
  Press(*b, Inside());
  // Deactivation while pressed draws the normal state at once.
  Deactivate();
  EXPECT_FALSE(b->IsParentActive());
  EXPECT_EQ(b->DrawState(), StateNormal);
  EventLog log(*b);
  // Even so, a release inside afterwards still raises one Click.
  Release(*b, Inside());
  EXPECT_EQ(log.Count("Click"), 1);
  Hover();
  // Re-activating with the pointer over the control is expected to show the normal state, not the
  // hot one.
  Activate();
  EXPECT_EQ(b->DrawState(), StateNormal);
}

TEST_F(kavobuttonEvents, TwoButtonsFollowTheirWindowsActivation) {
  // A second button on the same host must follow the window's activation too.
  auto* other = new kavobutton(&host);
  other->show();
  Activate();
  EXPECT_TRUE(b->IsParentActive());
  EXPECT_TRUE(other->IsParentActive());
  // Once the second button is deleted, the first must still follow the deactivation.
  delete other;
  Deactivate();
  EXPECT_FALSE(b->IsParentActive());
}

TEST_F(kavobuttonEvents, DesignerControlNeverShowsTheHotLook) {
  // Built with false as its third argument; moves and activation then leave it normal, not active
  // and without Enter.
  kavobutton designed(&host, "kavobutton2", false);
  designed.show();
  EventLog log(designed);
  Move(designed, QPointF(10, 10));
  Send(host, QEvent::WindowActivate);
  EXPECT_EQ(designed.DrawState(), StateNormal);
  EXPECT_FALSE(designed.IsParentActive());
  EXPECT_EQ(log.Count("Enter"), 0);
  Press(designed, QPointF(10, 10));
  Release(designed, QPointF(10, 10));
  // Clicking by mouse still works on it.
  EXPECT_EQ(log.Count("Click"), 1);
}

TEST_F(kavobuttonEvents, CheckBoxModeFlipsBeforeClick) {
  b->SetCheckBoxMode(true);
  bool valueAtClick = false;
  // Records the value at the moment Click is raised, showing whether the flip came before it.
  QObject::connect(b, &kavobutton::Click, [&] { valueAtClick = b->Value(); });
  Press(*b, Inside());
  Release(*b, Inside());
  EXPECT_TRUE(valueAtClick);
  // A Space press flips the value at key down, so the Click at its release sees false.
  KeyPress(*b, Qt::Key_Space);  // flips at key down
  EXPECT_FALSE(b->Value());
  KeyRelease(*b, Qt::Key_Space);
  EXPECT_FALSE(valueAtClick);
  // Enter or Esc arriving as the access key change nothing.
  EventLog log(*b);
  b->AccessKeyPress(13);
  b->AccessKeyPress(27);
  EXPECT_FALSE(b->Value());
  EXPECT_EQ(log.Count("Click"), 0);
  // Any other access key flips the value and clicks once.
  b->AccessKeyPress('s');
  EXPECT_TRUE(b->Value());
  EXPECT_EQ(log.Count("Click"), 1);
}

TEST_F(kavobuttonEvents, ValueHoldsOnlyInCheckBoxMode) {
  b->SetValue(true);
  // Outside check-box mode SetValue(true) is not kept, and nothing is drawn as pressed.
  EXPECT_FALSE(b->Value());
  EXPECT_EQ(b->DrawState(), StateNormal);
  b->SetCheckBoxMode(true);
  b->SetValue(true);
  EXPECT_TRUE(b->Value());
  // Leaving check-box mode with the value true returns the draw state to normal.
  b->SetCheckBoxMode(false);
  EXPECT_EQ(b->DrawState(), StateNormal);
}

TEST_F(kavobuttonEvents, AccessKeyClicks) {
  b->SetCaption("&Save");
  EventLog log(*b);
  // An Alt+S shortcut event sent straight to the control clicks it through its "&Save" caption.
  QShortcutEvent e(QKeySequence(Qt::ALT | Qt::Key_S), 0);
  QCoreApplication::sendEvent(b, &e);
  EXPECT_EQ(log.Text(), "Click");
  b->SetEnabled(false);
  // A disabled control ignores the access key, so the count stays at one.
  b->AccessKeyPress('s');
  EXPECT_EQ(log.Count("Click"), 1);
}

TEST_F(kavobuttonEvents, AccessKeySkipsTheClickOfAControlEndedMeanwhile) {
  int clicks = 0;
  QObject::connect(b, &kavobutton::Click, [&] { ++clicks; });
  // A pending message ends the control while the access key lets messages run.
  QTimer::singleShot(0, &host, [this] {
    // The timer's lambda deletes the control and clears the pointer, so the checks below can see
    // that it is gone.
    delete b;
    b = nullptr;
  });
  // The deletion must happen inside this call, and the Click must be skipped.
  b->AccessKeyPress('s');
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(clicks, 0);
}

TEST_F(kavobuttonEvents, MinimumSideIsFifteenPixels) {
  // Each side below 15 is raised to 15 on its own, while the other side keeps its requested size.
  b->resize(5, 40);
  EXPECT_EQ(b->size(), QSize(15, 40));
  b->resize(40, 3);
  EXPECT_EQ(b->size(), QSize(40, 15));
}

TEST(kavobuttonAbout, ShowsItsNameInAnInformationBox) {
  std::string text;
  int style = -1;
  // The handler records the text and style of the box and answers OK without showing anything.
  platform::SetMessageBoxHandler([&](const std::string& t, int s) {
    text = t;
    style = s;
    return platform::AnswerOk;
  });
  kavobutton b;
  b.About();
  // The handler is cleared again so no other test gets this one.
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(text, "KavoButton\r\nA Multistyle Button Control");
  // The expected style is 64.
  EXPECT_EQ(style, 64);
}

// ---- Properties ----

TEST(kavobuttonProperties, NewControlDefaults) {
  // The name passed in becomes the caption of the new control.
  kavobutton b(nullptr, "kavobutton7");
  EXPECT_EQ(b.Caption(), "kavobutton7");
  EXPECT_EQ(b.ButtonStyle(), 0);
  EXPECT_TRUE(b.ShowFocusRect());
  EXPECT_TRUE(b.Enabled());
  // Sys reads the system colour for the given index.
  EXPECT_EQ(b.BackColor(), Sys(platform::COLOR_BTNFACE));
  EXPECT_EQ(b.ForeColor(), Sys(platform::COLOR_BTNTEXT));
  EXPECT_EQ(b.Font().family(), "Tahoma");
  EXPECT_EQ(b.PictureAlign(), PicLeftOfCaption);
  EXPECT_EQ(b.CaptionAlign(), CaptionCenter);
  EXPECT_EQ(b.MaskColor(), 0xE0E0E0u);
  EXPECT_FALSE(b.UseMaskColor());
  EXPECT_FALSE(b.CheckBoxMode());
  EXPECT_FALSE(b.Value());
  EXPECT_EQ(b.MousePointer(), 0);
}

TEST(kavobuttonProperties, StyleGivesItsDefaultColours) {
  const uint32_t face = Sys(platform::COLOR_BTNFACE), text = Sys(platform::COLOR_BTNTEXT);
  const struct {
    int style;
    uint32_t back, fore;
    bool focusRect;
  } cases[] = {
      {0, face, text, true},          {1, face, text, true},          {2, 0xE7EBEC, text, false},
      {3, face, text, false},         {4, 0xE3E3E3, text, false},     {5, 0xAA6D00, 0xFFFFFF, true},
      {6, 0xE1D6D5, text, true},      {7, 0xFFD1AD, 0x8B4215, false}, {8, face, text, false},
      {9, face, text, false},         {10, 0xFFD1AD, 0x8B4215, false}, {11, face, text, false},
      {12, face, text, false},        {13, 0xFCE1CA, text, false},    {14, 0xD0D0D0, text, false},
      {15, 0xE6CAA7, text, true},     {16, 0x123456, text, false},
  };
  kavobutton b;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // Style 7 sets an orange text colour, so a row expecting the system text colour shows that its
    // own style reset it.
    b.SetButtonStyle(7);  // an orange text colour first, so each row shows its own
    b.SetBackColor(0x123456);
    // Row 16 expects the back colour set just before to stay, while the text colour returns to the
    // system text colour.
    b.SetButtonStyle(c.style);
    EXPECT_EQ(b.BackColor(), c.back);
    EXPECT_EQ(b.ForeColor(), c.fore);
    EXPECT_EQ(b.ShowFocusRect(), c.focusRect);
  }
}

TEST(kavobuttonProperties, SettersNotifyTheStoredProperty) {
  kavobutton b;
  std::vector<std::string> names;
  QObject::connect(&b, &kavobutton::PropertyChanged, [&](const std::string& n) { names.push_back(n); });
  // Turning on check-box mode notifies "Value" before "CheckBoxMode".
  b.SetCheckBoxMode(true);
  b.SetValue(true);
  // The expected list still holds one "Picture" ahead of "PictureHover", and afterwards Picture()
  // equals PictureHover().
  b.SetPicture(nullptr);  // none: no notification
  b.SetPictureHover(MakeIconPicture(Filled(8, 8)));
  b.SetShowFocusRect(false);
  b.SetMouseIcon(MakeMetafilePicture());  // cannot be a pointer, yet the kind becomes custom
  EXPECT_EQ(names, (std::vector<std::string>{"Value", "CheckBoxMode", "Value", "Picture", "PictureHover",
                                             "ShowFocusRect", "MouseIcon"}));
  EXPECT_EQ(b.Picture(), b.PictureHover());
  // The pointer kind reads 99 and the icon reads null.
  EXPECT_EQ(b.MousePointer(), 99);
  EXPECT_EQ(b.MouseIcon(), nullptr);
}

TEST(kavobuttonProperties, StoredPropertiesRoundTrip) {
  QWidget host;
  kavobutton a(&host);
  a.SetButtonStyle(StyleNavyFrame);
  a.SetShowFocusRect(true);
  a.SetCaption("&Go");
  a.SetBackColor(0x102030);
  a.SetForeColor(0x405060);
  a.SetCheckBoxMode(true);
  a.SetValue(true);
  a.SetMousePointer(2);
  a.SetHandPointer(true);
  a.SetPicture(MakeBitmapPicture(Filled(4, 4)));
  a.SetPictureAlign(PicTopEdge);
  a.SetPictureSize(PicSize24);
  a.SetUseMaskColor(true);
  a.SetMaskColor(0x00FF00);
  a.SetCaptionAlign(CaptionRight);
  a.SetEnabled(false);
  QFont f("DejaVu Serif", 11);
  a.SetFont(f);
  PropertyBag bag;
  // The bag's keys come back lower-cased and in the order they were written.
  a.WriteProperties(bag);
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"buttonstyle", "showfocusrect", "enabled", "font", "backcolor",
                                                  "caption", "forecolor", "checkboxmode", "value", "mousepointer",
                                                  "handpointer", "picture", "picturealign", "picturesize",
                                                  "usemaskcolor", "maskcolor", "captionalign"}));

  kavobutton c(&host);
  // A second control on the same host reads back every value the first one wrote.
  c.ReadProperties(bag);
  EXPECT_EQ(c.ButtonStyle(), StyleNavyFrame);
  EXPECT_TRUE(c.ShowFocusRect());
  EXPECT_EQ(c.Caption(), "&Go");
  EXPECT_EQ(c.AccessKey(), "g");
  EXPECT_EQ(c.BackColor(), 0x102030u);
  EXPECT_EQ(c.ForeColor(), 0x405060u);
  // A stored check-box value survives though it is read before the mode.
  EXPECT_TRUE(c.CheckBoxMode());
  EXPECT_TRUE(c.Value());
  EXPECT_EQ(c.MousePointer(), 2);
  EXPECT_TRUE(c.HandPointer());
  EXPECT_EQ(c.Picture(), a.Picture());
  EXPECT_EQ(c.PictureAlign(), PicTopEdge);
  EXPECT_EQ(c.PictureSize(), PicSize24);
  EXPECT_TRUE(c.UseMaskColor());
  EXPECT_EQ(c.MaskColor(), 0x00FF00u);
  EXPECT_EQ(c.CaptionAlign(), CaptionRight);
  EXPECT_FALSE(c.Enabled());
  EXPECT_FALSE(c.isEnabled());
  EXPECT_EQ(c.Font(), f);
  // A check box whose value is true draws the pressed state.
  EXPECT_EQ(c.DrawState(), StatePressed);
}

TEST(kavobuttonProperties, DefaultsAreNotStoredAndReadBack) {
  QWidget host;
  kavobutton a(&host, "kavobutton1");
  a.SetButtonStyle(StyleThinRaised);
  a.SetShowFocusRect(false);
  a.SetFont(host.font());
  PropertyBag bag;
  // Every value given here equals its stored default, so nothing is written.
  a.WriteProperties(bag);
  // Style 1, the caption "kavobutton1" and every other default stay out.
  EXPECT_TRUE(bag.Keys().empty());
  kavobutton c(&host);
  c.ReadProperties(bag);
  // The caption reads back as "kavobutton", the reading control's own default, not the writer's
  // "kavobutton1".
  EXPECT_EQ(c.Caption(), "kavobutton");
  EXPECT_EQ(c.ButtonStyle(), StyleThinRaised);
  EXPECT_FALSE(c.ShowFocusRect());
  EXPECT_EQ(c.BackColor(), Sys(platform::COLOR_BTNFACE));
  EXPECT_EQ(c.Font(), host.font());
  // A new control's style 0 is not the stored default and is written.
  kavobutton fresh(&host);
  PropertyBag freshBag;
  fresh.WriteProperties(freshBag);
  // The key is looked up under other letter cases than the one it was written in.
  EXPECT_TRUE(freshBag.Contains("ButtonStyle"));
  EXPECT_EQ(freshBag.ReadProperty<int32_t>("BUTTONSTYLE", 1), 0);
}

TEST(kavobuttonProperties, KeysIgnoreCase) {
  PropertyBag bag;
  bag.WriteProperty<int32_t>("PictureSize", 3, 0);
  // Keys match whatever their case, and a later write under another case replaces the entry.
  EXPECT_EQ(bag.ReadProperty<int32_t>("pictureSize", 0), 3);
  bag.WriteProperty<int32_t>("PICTURESIZE", 2, 0);
  EXPECT_EQ(bag.Keys(), std::vector<std::string>{"picturesize"});
  EXPECT_EQ(bag.ReadProperty<int32_t>("picturesize", 0), 2);
  // The third argument is the default, and writing a value equal to it removes the key.
  bag.WriteProperty<int32_t>("pictureSize", 0, 0);  // back to its default: removed
  EXPECT_FALSE(bag.Contains("PictureSize"));
  // A value of another type reads as the default.
  bag.WriteProperty<bool>("Enabled", false, true);
  // "Enabled" holds a bool, so reading it as int32_t gives the default 7.
  EXPECT_EQ(bag.ReadProperty<int32_t>("Enabled", 7), 7);
}

}  // namespace
