/*
 * Checks that PathCompactPath fits a path into a pixel width for a font by putting "..." in place
 * of middle folders and keeping the file name, and trims the name itself only when nothing else
 * fits.
 */
#include "platform/PathCompact.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

namespace {

using platform::PathCompactPath;

int Width(const std::string& s, const QFont& f) {
  return QFontMetrics(f).horizontalAdvance(QString::fromStdString(s));
}

TEST(PathCompactPath, ShortensFromTheMiddleKeepingTheFileName) {
  const QFont font = QApplication::font();
  const std::string path = "/home/someone/projects/icons/toolbar/main.ico";
  struct Case {
    // Fitting to a text slightly wider than a result, like the trailing X, gives that same result,
    // so folders are dropped whole.
    std::string fitTo;     // the width is this text's width
    std::string expected;
  } cases[] = {
      {path, path},
      {"/home/someone/.../main.ico", "/home/someone/.../main.ico"},
      {"/home/someone/.../main.icoX", "/home/someone/.../main.ico"},
      {"/.../main.ico", "/.../main.ico"},
      {".../main.ico", ".../main.ico"},
      {"main.i...", "main.i..."},
      {"...", "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fitTo);
    EXPECT_EQ(PathCompactPath(path, Width(c.fitTo, font), font), c.expected);
  }
}

TEST(PathCompactPath, EdgeInputsStayWithinTheWidth) {
  const QFont font = QApplication::font();
  std::string huge;
  // Thousands of short folders make the path far wider than the 300-pixel case.
  for (int i = 0; i < 3000; ++i) huge += "/d" + std::to_string(i);
  huge += "/file.ico";
  struct Case {
    std::string path;
    int width;
    std::string expected;  // "*": only check that it fits
  } cases[] = {
      {"", 100, ""},
      {"/a/b.ico", 0, ""},
      {"/a/b.ico", -20, ""},
      {"plainname.ico", 1000, "plainname.ico"},
      {huge, 300, "*"},
      {huge, 1000000, huge},
      {"/one/two/three/", Width("/one/.../three/", font), "/one/.../three/"},
      {"relative/dir/x.ico", Width(".../x.ico", font), ".../x.ico"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40) + " @" + std::to_string(c.width));
    const std::string out = PathCompactPath(c.path, c.width, font);
    // For the huge path only the shape is checked: it fits, ends in the file name and still starts
    // with the first folder.
    if (c.expected == "*") {
      EXPECT_LE(Width(out, font), c.width);
      EXPECT_EQ(out.rfind("/file.ico"), out.size() - 9);
      EXPECT_EQ(out.substr(0, 3), "/d0");
    } else {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST(PathCompactPath, NeverSplitsACharacter) {
  const QFont font = QApplication::font();
  const std::string path = "/home/用户/图标目录/文件😀名字.ico";
  // Widths step by 3 past the full width, so the cut falls at many points within multi-byte
  // characters; output that does not survive a UTF-8 round trip would mean one was split.
  for (int w = 1; w < Width(path, font) + 2; w += 3) {
    const std::string out = PathCompactPath(path, w, font);
    const QString back = QString::fromUtf8(out.data(), qsizetype(out.size()));
    EXPECT_EQ(back.toStdString(), out) << w;
    for (qsizetype i = 0; i < back.size(); ++i) EXPECT_FALSE(back[i].isNonCharacter()) << w;
    EXPECT_LE(Width(out, font), w);
  }
}

}  // namespace
