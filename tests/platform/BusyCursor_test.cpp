/*
 * Checks that a platform::BusyCursor sets the application's wait cursor for its lifetime, that a
 * nested one keeps it, and that only the outermost one's destruction removes the override
 * entirely.
 */
#include "platform/BusyCursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

TEST(BusyCursor, ShowsTheHourglassWhileItLivesAndNestsBack) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    platform::BusyCursor outer;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      platform::BusyCursor inner;
      EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Destroying the inner one leaves an override in place, so overrides are stacked rather than
    // cleared outright.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);  // the outer step still runs
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
