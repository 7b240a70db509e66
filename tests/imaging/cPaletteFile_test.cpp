// JASC palette files: the exact text written, round trips, and texts that
// must fail without ever filling more than the 256 slots.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "imaging/cPalette.h"

namespace {

// Joins the lines with sep between each pair and none after the last. Later elements are
// recognised by address rather than by out being non-empty, so a leading empty string still gets
// its separator: Lines({"", "a"}) is "\r\na", and a trailing "" makes the text end in CR LF.
std::string Lines(std::initializer_list<std::string> lines, const char* sep = "\r\n") {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty() || &l != lines.begin()) out += sep;
    out += l;
  }
  return out;
}

// A header and n colour lines "i i+1 i+2" (mod 256).
std::string Palette(int declared, int n, const char* sep = "\r\n") {
  // The declared count is written independently of n, so mismatched texts such as Palette(16, 15)
  // or Palette(256, 300) can be built. The % 256 keeps every field a valid channel value once n
  // passes 256.
  std::string out = std::string("JASC-PAL") + sep + "0100" + sep + std::to_string(declared);
  for (int i = 0; i < n; ++i)
    out += sep + std::to_string(i % 256) + " " + std::to_string((i + 1) % 256) + " " + std::to_string((i + 2) % 256);
  return out;
}

std::string ReadFile(const QString& path) {
  QFile f(path);
  // Returns a marker string when the file cannot be opened, so a comparison with expected text
  // fails instead of the test stopping.
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

}  // namespace

TEST(cPaletteFile, WritesTheExactText) {
  cPalette pal;
  pal.CreateEGA();
  std::string text;
  ASSERT_TRUE(pal.SaveToJASCText(text));
  // rfind(..., 0) == 0 is a prefix check. The text must start with the header, the count 16 and
  // EGA's first three colours: black, dark red and dark green.
  EXPECT_EQ(text.rfind("JASC-PAL\r\n0100\r\n16\r\n0 0 0\r\n128 0 0\r\n0 128 0\r\n", 0), 0u);
  // The last 13 characters are CR LF followed by white, with no line end after it, so lines are
  // separated rather than terminated.
  EXPECT_EQ(text.substr(text.size() - 13), "\r\n255 255 255");
  // A palette initialised with zero slots and a default-constructed one with no slots must both
  // write a header with count 0 and nothing after it.
  pal.Initialize(0);
  ASSERT_TRUE(pal.SaveToJASCText(text));
  EXPECT_EQ(text, "JASC-PAL\r\n0100\r\n0");
  cPalette none;  // no slots at all
  ASSERT_TRUE(none.SaveToJASCText(text));
  EXPECT_EQ(text, "JASC-PAL\r\n0100\r\n0");
}

TEST(cPaletteFile, SavedPalettesLoadBackUnchanged) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("p.pal").toStdString();
  cPalette sets[3];
  sets[0].CreateSpectrum();
  sets[1].CreateWindowXPBasic();
  sets[2].CreateGreyScale(0);
  for (cPalette& src : sets) {
    SCOPED_TRACE(src.Entries());
    ASSERT_TRUE(src.SaveToJASCFile(path));
    cPalette back;
    // back starts as EGA with a reserved byte set, so the checks below show whether loading
    // rewrites every slot and not just the first Entries ones.
    back.CreateEGA();
    back.lpPalette()[3] = 77;  // a reserved byte the load must clear
    ASSERT_TRUE(back.LoadFromJASCFile(path));
    EXPECT_EQ(back.Entries(), src.Entries());
    // Slots are four bytes each. Within the loaded count the three colour bytes must match the
    // source, past it they must be zero, and byte 3 must be zero everywhere, including the byte
    // set to 77 above.
    for (int i = 0; i < 256; ++i) {
      const uint8_t* a = back.lpPalette() + 4 * i;
      const uint8_t* b = src.lpPalette() + 4 * i;
      if (i < src.Entries()) {
        ASSERT_EQ(a[0], b[0]) << i;
        ASSERT_EQ(a[1], b[1]) << i;
        ASSERT_EQ(a[2], b[2]) << i;
      } else {
        ASSERT_EQ(a[0] | a[1] | a[2], 0) << i;
      }
      ASSERT_EQ(a[3], 0) << i;
    }
  }
}

TEST(cPaletteFile, ReadsTheTextRules) {
  const struct {
    const char* name;
    std::string text;
    bool ok;
    int entries;  // after the call
  } cases[] = {
      {"exact", Palette(16, 16), true, 16},
      {"CR LF after the last line", Palette(16, 16) + "\r\n", true, 16},
      {"no colours", Palette(0, 0), true, 0},
      {"256 colours", Palette(256, 256), true, 256},
      {"blank lines between colours", Lines({"JASC-PAL", "0100", "2", "", "1 2 3", "", "4 5 6", ""}), true, 2},
      {"four fields are skipped", Lines({"JASC-PAL", "0100", "1", "1 2 3 4", "1 2 3"}), true, 1},
      {"two blanks are skipped", Lines({"JASC-PAL", "0100", "2", "1  2 3", "1 2 3"}), false, 2},
      {"fractions round halves to even", Lines({"JASC-PAL", "0100", "1", "0.5 1.5 254.5"}), true, 1},
      {"other number forms", Lines({"JASC-PAL", "0100", "1", "1. .5 2e1"}), true, 1},
      {"count with blanks around it", Lines({"JASC-PAL", "0100", " 1 ", "9 9 9"}), true, 1},
      {"one colour missing", Palette(16, 15), false, 16},
      {"one colour too many", Palette(16, 17), false, 16},
      {"red 300", Lines({"JASC-PAL", "0100", "1", "300 0 0"}), false, 1},
      {"negative blue", Lines({"JASC-PAL", "0100", "1", "0 0 -1"}), false, 1},
      {"not a number", Lines({"JASC-PAL", "0100", "1", "1 x 3"}), false, 1},
      {"hex is not a number", Lines({"JASC-PAL", "0100", "1", "1 0x10 3"}), false, 1},
      {"empty field", Lines({"JASC-PAL", "0100", "1", "1 2 "}), false, 1},
      {"300 colour lines", Palette(256, 300), false, 256},
  };
  // Every case starts from EGA's 16 entries, so an expected count other than 16 shows the declared
  // count was applied. "red 300", for example, fails yet leaves Entries at 1: an error found in a
  // colour line still changes the count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPalette pal;
    pal.CreateEGA();
    EXPECT_EQ(pal.LoadFromJASCText(c.text), c.ok);
    EXPECT_EQ(pal.Entries(), c.entries);
  }
  cPalette pal;
  // 0.5, 1.5 and 254.5 round half to even to 0, 2 and 254. Each slot is stored blue first, so the
  // first four bytes are 254, 2, 0, 0.
  ASSERT_TRUE(pal.LoadFromJASCText(Lines({"JASC-PAL", "0100", "2", "0.5 1.5 254.5", "10 20 30"})));
  const uint8_t expected[8] = {254, 2, 0, 0, 30, 20, 10, 0};  // blue, green, red, reserved
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pal.lpPalette()[i], expected[i]) << i;
}

TEST(cPaletteFile, BadHeadersAndCountsLeaveThePaletteAlone) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"two lines", "JASC-PAL\r\n0100"},
      {"LF line ends", Palette(16, 16, "\n")},
      {"magic in lower case", Lines({"jasc-pal", "0100", "0"})},
      {"other version", Lines({"JASC-PAL", "0200", "0"})},
      {"count 300", Palette(300, 300)},
      {"count 257", Palette(257, 257)},
      {"count -1", Palette(-1, 0)},
      {"count 70000", Palette(70000, 0)},
      {"count not a number", Lines({"JASC-PAL", "0100", "sixteen"})},
      {"count inf", Lines({"JASC-PAL", "0100", "inf"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPalette pal;
    pal.CreateEGA();
    // A rejected header or count must change neither the count nor the colours. The cases cover LF
    // line ends, the case and version of the header lines, counts outside 0..256 and counts that
    // are not finite numbers.
    EXPECT_FALSE(pal.LoadFromJASCText(c.text));
    EXPECT_EQ(pal.Entries(), 16);
    EXPECT_EQ(pal.lpPalette()[4 + 2], 128);  // slot 1 is still dark red
  }
}

TEST(cPaletteFile, EveryTruncationStaysWithinTheSlots) {
  const std::string text = Palette(8, 8);
  // lastLine is the offset where the eighth colour line starts, just after the final CR LF. Any
  // prefix up to and including it holds at most seven complete colours; at n == lastLine the text
  // ends in CR LF.
  const size_t lastLine = text.rfind("\r\n") + 2;
  for (size_t n = 0; n <= text.size(); ++n) {
    cPalette pal;
    // Prefixes include cut headers, cut counts and half-written colour lines. Whatever the result,
    // Entries must stay within 0..256.
    const bool ok = pal.LoadFromJASCText(text.substr(0, n));
    ASSERT_GE(pal.Entries(), 0) << n;
    ASSERT_LE(pal.Entries(), 256) << n;
    // Until the last colour line starts, a colour is missing.
    if (n <= lastLine) {
      ASSERT_FALSE(ok) << n;
    }
  }
}

TEST(cPaletteFile, FilesOnDisk) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.pal");
  cPalette pal;
  // Loading a file that does not exist fails.
  EXPECT_FALSE(pal.LoadFromJASCFile(dir.filePath("missing.pal").toStdString()));
  pal.CreateGreyScale(0);
  ASSERT_TRUE(pal.SaveToJASCFile(path.toStdString()));
  // CreateGreyScale(0) gives two slots, black then white, written with CR LF between lines and
  // none after the last.
  EXPECT_EQ(ReadFile(path), "JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n255 255 255");

  // A count the slots cannot back is refused and the old file stays.
  pal.SetEntries(300);
  EXPECT_FALSE(pal.SaveToJASCFile(path.toStdString()));
  pal.SetEntries(-1);
  EXPECT_FALSE(pal.SaveToJASCFile(path.toStdString()));
  EXPECT_EQ(ReadFile(path), "JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n255 255 255");
  // A refused save must also leave no other file, hidden ones included, in the directory.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.pal"});
}

TEST(cPaletteFile, TextsFarAboveAnyPaletteAreRefused) {
  // A real palette of 256 colours takes under 3.5 KB; 64 KB is the most read,
  // blank lines included, however few colours the rest declares.
  const std::string full = Palette(256, 256);
  ASSERT_LT(full.size(), 3500u);
  // padded needs total to be at least the 45 bytes of Palette(4, 4). It appends an even number of
  // characters alternating CR and LF, so padded(64 * 1024) is 45 + 65490 = 65535 bytes, and one
  // more CR LF makes 65537, just past 64 KB.
  auto padded = [](size_t total) {  // CR LF pairs up to at most total bytes
    std::string t = Palette(4, 4);
    std::string blanks((total - t.size()) & ~size_t(1), '\n');
    for (size_t i = 0; i < blanks.size(); i += 2) blanks[i] = '\r';
    return t + blanks;
  };
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"256 colours", full, true},
      {"blank lines up to 64 KB", padded(64 * 1024), true},
      {"blank lines past 64 KB", padded(64 * 1024) + "\r\n", false},
      {"16 MB of blank lines", padded(16 * 1024 * 1024), false},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPalette text, file;
    // Each text is loaded both from memory and from a file holding the same bytes, and both paths
    // must put the limit in the same place.
    EXPECT_EQ(text.LoadFromJASCText(c.text), c.loads);
    const QString path = dir.filePath("p.pal");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(c.text.data(), qint64(c.text.size())), qint64(c.text.size()));
    f.close();
    EXPECT_EQ(file.LoadFromJASCFile(path.toStdString()), c.loads);
  }
}
