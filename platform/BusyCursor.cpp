#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

// Without a GUI application there is no pointer to change.
BusyCursor::BusyCursor() : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
  if (m_set) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
  if (m_set) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
