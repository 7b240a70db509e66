// Start-up timing for the benchmark that runs the program: with
// VEXA_STARTUP_MARKS set, each stage of the start-up prints the monotonic
// clock in nanoseconds on a line of its own ("stage 123"), and the first
// paint of the main window closes that window again through its ordinary
// close, so a timed run leaves no files behind.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

class StartupMarks : public QObject {
 public:
  static bool Wanted() { return std::getenv("VEXA_STARTUP_MARKS") != nullptr; }

  static void Print(const char* stage) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%s %lld\n", stage, static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stdout);
  }

  // Watches for the first paint of window, which ends the run with "painted".
  explicit StartupMarks(QWidget& window) : m_window(&window) { QApplication::instance()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (m_marked) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
      if (!m_painted && m_window && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
        m_painted = true;
        // Should no other event come, the call queued behind the paint ends the run.
        QMetaObject::invokeMethod(this, [this] { pvMarkPainted(); }, Qt::QueuedConnection);
      }
    } else if (m_painted) {
      // The first other event after the paint falls after the painted window
      // went to the screen, and before whatever that event sets going: a
      // pointer that the new window finds above it has its cursor shape built
      // only then, which is no part of the window's first paint.
      pvMarkPainted();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void pvMarkPainted() {
    if (m_marked) return;
    m_marked = true;
    Print("painted");
    QMetaObject::invokeMethod(
        this, [this] { if (m_window) m_window->close(); }, Qt::QueuedConnection);
  }

  QPointer<QWidget> m_window;
  bool m_painted = false;
  bool m_marked = false;
};
