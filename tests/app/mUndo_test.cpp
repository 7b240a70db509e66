#include "app/mUndo.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "platform/TempFolder.h"
#include "tests/app/TestEnv.h"
#include "tests/support/OtherUser.h"

namespace {

using test_env::ScopedEnv;

// A palette record as the main window sets one up: the colour table at 8
// bits or fewer, else 256 entries of a recognisable pattern.
void InitRecord(int16_t i) {
  tImagePalette r;
  const int bpp = g_oIcon.BPP(i);
  r.Palette.resize(bpp <= 8 ? size_t(4) << bpp : 1024);
  if (bpp <= 8) g_oIcon.oXORDIB(i).GetPalette(r.Palette.data());
  else
    for (size_t k = 0; k < r.Palette.size(); ++k) r.Palette[k] = uint8_t(k * 7);
  g_aImagePalette.insert(g_aImagePalette.begin() + i, r);
}

// The undo history over a fresh document, with its files in a temporary
// folder of the test's own and every message box answered and counted.
class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_base.isValid());
    m_tmp.emplace("TMP", m_base.path().toUtf8().constData());
    platform::SetMessageBoxHandler([this](const std::string& text, int style) {
      m_messages.push_back(text);
      m_styles.push_back(style);
      return platform::AnswerOk;
    });
    g_oIcon.Destroy();
    g_oIcon.SetResourceType(rtIcon);
    g_aImagePalette.clear();
    UndoInitialize();
    ASSERT_FALSE(UndoFolder().empty());
  }
  void TearDown() override {
    UndoTerminate();
    g_oIcon.Destroy();
    g_aImagePalette.clear();
    platform::SetMessageBoxHandler(nullptr);
  }

  int16_t Add(int w, int h, int bpp) {
    const int16_t i = g_oIcon.AddFormat(int16_t(w), int16_t(h), bpp);
    InitRecord(i);
    return i;
  }
  // One edit: the format's first colour byte takes the value, then a snapshot.
  void Edit(int16_t i, uint8_t value) {
    g_oIcon.oXORDIB(i).lpBits()[0] = value;
    UndoSaveState(i);
  }
  uint8_t Mark(int16_t i) const { return g_oIcon.oXORDIB(i).lpBits()[0]; }

  // The levels of format i that have a file.
  std::set<int> Levels(int16_t i) const {
    std::set<int> levels;
    for (int l = 0; l <= kUndoMaxStates + 1; ++l)
      if (platform::FileExists(UndoSnapshotFileName(i, int16_t(l)))) levels.insert(l);
    return levels;
  }
  static std::set<int> Range(int from, int to) {
    std::set<int> s;
    for (int l = from; l <= to; ++l) s.insert(l);
    return s;
  }

  QTemporaryDir m_base;
  std::optional<ScopedEnv> m_tmp;
  std::vector<std::string> m_messages;
  std::vector<int> m_styles;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  platform::ReadWholeFile(path, bytes);
  return bytes;
}

TEST_F(UndoTest, SnapshotFileHoldsHeaderPaletteIndexesAndBitsAtEveryDepth) {
  struct Case {
    int w, h, bpp;
    size_t bytes;  // 13 + palette + colour rows + mask rows
  };
  const Case cases[] = {
      {16, 16, 1, 13 + 8 + 64 + 64},      {16, 16, 4, 269},
      {16, 16, 8, 13 + 1024 + 256 + 64},  {16, 16, 24, 13 + 1024 + 768 + 64},
      {32, 32, 32, 5261},                 {5, 3, 24, 13 + 1024 + 3 * 16 + 3 * 4},
  };
  g_oIcon.SetResourceType(rtCursor);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bpp);
    g_oIcon.Destroy();
    g_oIcon.SetResourceType(rtCursor);
    g_aImagePalette.clear();
    const int16_t i = Add(c.w, c.h, c.bpp);
    g_oIcon.SetHotSpotX(i, 3);
    g_oIcon.SetHotSpotY(i, -2);
    g_aImagePalette[0].IdxA = 1;
    g_aImagePalette[0].IdxB = -1;
    UndoResetAll();

    const std::vector<uint8_t> f = ReadFile(UndoSnapshotFileName(0, 0));
    ASSERT_EQ(f.size(), c.bytes);
    const uint8_t header[9] = {uint8_t(c.w), 0, uint8_t(c.h), 0, uint8_t(c.bpp), 3, 0, 0xFE, 0xFF};
    EXPECT_EQ(0, std::memcmp(f.data(), header, 9));
    const size_t p = g_aImagePalette[0].Palette.size();
    EXPECT_EQ(0, std::memcmp(f.data() + 9, g_aImagePalette[0].Palette.data(), p));
    const uint8_t indexes[4] = {1, 0, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(f.data() + 9 + p, indexes, 4));
    const cDIB& color = g_oIcon.oXORDIB(0);
    const cDIB& mask = g_oIcon.oANDDIB(0);
    EXPECT_EQ(0, std::memcmp(f.data() + 13 + p, color.lpBits(), size_t(color.Size())));
    EXPECT_EQ(0, std::memcmp(f.data() + 13 + p + size_t(color.Size()), mask.lpBits(), size_t(mask.Size())));
    UndoClearAll();
  }
}

TEST_F(UndoTest, PaletteRecordOfAnotherLengthIsWrittenAtTheLengthTheReaderTakes) {
  Add(16, 16, 4);
  g_aImagePalette[0].Palette.resize(1024, 0xAB);  // longer than a 4-bit table
  UndoResetAll();
  EXPECT_EQ(platform::FileLength(UndoSnapshotFileName(0, 0)), 269);
  Edit(0, 0x12);
  g_aImagePalette[0].Palette.resize(8);  // shorter
  Edit(0, 0x34);
  EXPECT_EQ(platform::FileLength(UndoSnapshotFileName(0, 2)), 269);
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), 0x12);
  EXPECT_EQ(g_aImagePalette[0].Palette.size(), 64u);
}

TEST_F(UndoTest, WorkedHistoryOfEditsUndosRedoAndAnEdit) {
  Add(32, 32, 8);
  Add(16, 16, 32);
  Add(48, 48, 4);
  SetSaved(true);
  UndoResetAll();
  EXPECT_FALSE(IsSaved());
  for (int16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Levels(i), Range(0, 0));
    EXPECT_FALSE(CanUndo(i));
    EXPECT_FALSE(CanRedo(i));
  }
  EXPECT_EQ(platform::ListFileNames(UndoFolder()).size(), 3u);

  const uint8_t original = Mark(1);
  Edit(1, 1);
  Edit(1, 2);
  Edit(1, 3);
  EXPECT_EQ(UndoPosition(1), 4);
  EXPECT_EQ(UndoTop(1), 4);
  EXPECT_EQ(Levels(1), Range(0, 3));

  SetSaved(true);
  ASSERT_TRUE(Undo(1));
  EXPECT_EQ(Mark(1), 2);
  ASSERT_TRUE(Undo(1));
  EXPECT_EQ(Mark(1), 1);
  EXPECT_EQ(UndoPosition(1), 2);
  EXPECT_FALSE(IsSaved()) << "a state the file does not hold";
  EXPECT_TRUE(CanRedo(1));
  ASSERT_TRUE(Redo(1));
  EXPECT_EQ(Mark(1), 2);
  EXPECT_EQ(UndoPosition(1), 3);
  EXPECT_EQ(UndoTop(1), 4);
  EXPECT_FALSE(IsSaved());
  ASSERT_TRUE(Redo(1));
  EXPECT_TRUE(IsSaved()) << "back at the saved state";
  ASSERT_TRUE(Undo(1));

  Edit(1, 9);  // writes level 3 over the old redo state
  EXPECT_EQ(UndoPosition(1), 4);
  EXPECT_EQ(UndoTop(1), 4);
  EXPECT_FALSE(CanRedo(1));
  EXPECT_EQ(Levels(1), Range(0, 3));
  EXPECT_FALSE(IsSaved());
  ASSERT_TRUE(Undo(1));
  EXPECT_EQ(Mark(1), 2);
  ASSERT_TRUE(Undo(1));
  ASSERT_TRUE(Undo(1));
  EXPECT_EQ(Mark(1), original);
  EXPECT_FALSE(Undo(1));
  EXPECT_EQ(UndoPosition(1), 1);
  // The other formats kept their single state.
  EXPECT_EQ(Levels(0), Range(0, 0));
  EXPECT_EQ(Levels(2), Range(0, 0));
}

TEST_F(UndoTest, RestoreBringsBackPaletteRecordHotSpotColourTableAndMask) {
  g_oIcon.SetResourceType(rtCursor);
  Add(32, 32, 8);
  UndoResetAll();
  const std::vector<uint8_t> table = g_aImagePalette[0].Palette;
  const std::vector<uint8_t> maskBefore(g_oIcon.oANDDIB(0).lpBits(),
                                        g_oIcon.oANDDIB(0).lpBits() + g_oIcon.oANDDIB(0).Size());

  g_oIcon.SetHotSpotX(0, 7);
  g_oIcon.SetHotSpotY(0, 9);
  g_aImagePalette[0].Palette[4 * 15] = 200;  // an entry edited
  g_aImagePalette[0].IdxA = 15;
  g_aImagePalette[0].IdxB = 3;
  g_oIcon.oXORDIB(0).SetPalette(g_aImagePalette[0].Palette.data(), g_aImagePalette[0].Palette.size());
  g_oIcon.oANDDIB(0).lpBits()[0] = 0;
  UndoSaveState(0);

  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(g_oIcon.HotSpotX(0), 0);
  EXPECT_EQ(g_oIcon.HotSpotY(0), 0);
  EXPECT_EQ(g_aImagePalette[0].Palette, table);
  EXPECT_EQ(g_aImagePalette[0].IdxA, -1);
  EXPECT_EQ(g_aImagePalette[0].IdxB, -1);
  std::vector<uint8_t> colorTable(1024);
  g_oIcon.oXORDIB(0).GetPalette(colorTable.data());
  EXPECT_EQ(colorTable, table);
  EXPECT_EQ(0, std::memcmp(g_oIcon.oANDDIB(0).lpBits(), maskBefore.data(), maskBefore.size()));

  ASSERT_TRUE(Redo(0));
  EXPECT_EQ(g_oIcon.HotSpotX(0), 7);
  EXPECT_EQ(g_oIcon.HotSpotY(0), 9);
  EXPECT_EQ(g_aImagePalette[0].IdxA, 15);
  EXPECT_EQ(g_aImagePalette[0].IdxB, 3);
  EXPECT_EQ(g_aImagePalette[0].Palette[4 * 15], 200);
  EXPECT_EQ(g_oIcon.oANDDIB(0).lpBits()[0], 0);
}

TEST_F(UndoTest, SixtyEditsKeepTheLastFiftyStates) {
  Add(16, 16, 8);
  UndoResetAll();
  EXPECT_FALSE(IsHistoryTruncated());
  for (int e = 1; e <= 60; ++e) Edit(0, uint8_t(e));
  EXPECT_EQ(Levels(0), Range(0, 49));
  EXPECT_EQ(UndoPosition(0), 50);
  EXPECT_EQ(UndoTop(0), 50);
  EXPECT_TRUE(IsHistoryTruncated());
  int undos = 0;
  while (Undo(0)) ++undos;
  EXPECT_EQ(undos, 49);
  EXPECT_EQ(Mark(0), 11) << "the oldest state left is the one after the eleventh edit";
  // A rebuilt history forgets the truncation.
  UndoClearAll();
  UndoResetAll();
  EXPECT_FALSE(IsHistoryTruncated());
}

TEST_F(UndoTest, InsertAndRemoveMoveHistoriesWithTheirContents) {
  Add(16, 16, 8);
  Add(32, 32, 8);
  Add(48, 48, 8);
  UndoResetAll();
  for (int16_t i = 0; i < 3; ++i)
    for (int e = 1; e <= i + 1; ++e) Edit(i, uint8_t(10 * i + e));  // format i has i + 2 states

  const int16_t at = Add(24, 24, 8);
  ASSERT_EQ(at, 1);
  UndoInsertImage(at);
  ASSERT_EQ(UndoHistoryCount(), 4);
  EXPECT_EQ(Levels(0), Range(0, 1));
  EXPECT_EQ(Levels(1), Range(0, 0));
  EXPECT_EQ(Levels(2), Range(0, 2));
  EXPECT_EQ(Levels(3), Range(0, 3));
  EXPECT_EQ(UndoPosition(3), 4);
  EXPECT_FALSE(CanUndo(1));
  ASSERT_TRUE(Undo(3));
  EXPECT_EQ(Mark(3), 22);  // the old format 2's state before its last edit
  ASSERT_TRUE(Undo(2));
  EXPECT_EQ(Mark(2), 11);

  g_oIcon.RemoveFormat(1);
  g_aImagePalette.erase(g_aImagePalette.begin() + 1);
  UndoRemoveImage(1);
  ASSERT_EQ(UndoHistoryCount(), 3);
  EXPECT_EQ(Levels(1), Range(0, 2));
  EXPECT_EQ(Levels(2), Range(0, 3));
  EXPECT_TRUE(Levels(3).empty());
  ASSERT_TRUE(Undo(2));
  EXPECT_EQ(Mark(2), 21);
  ASSERT_TRUE(Redo(1));
  EXPECT_EQ(Mark(1), 12);
}

TEST_F(UndoTest, FormatsBeyondAThousandKeepApartHistories) {
  // 1,050 formats of distinct sizes: indexes of four digits must not share
  // names with those of three.
  for (int w = 1; g_oIcon.Count() < 1050; ++w)
    for (int h = 1; h <= 64 && g_oIcon.Count() < 1050; ++h) g_oIcon.AddFormat(int16_t(w), int16_t(h), 1, false);
  for (int16_t i = 0; i < g_oIcon.Count(); ++i) InitRecord(i);
  UndoResetAll();
  EXPECT_EQ(platform::ListFileNames(UndoFolder()).size(), 1050u);
  EXPECT_NE(UndoSnapshotFileName(1000, 12), UndoSnapshotFileName(100, 12));

  Edit(100, 1);
  Edit(1000, 2);
  Edit(100, 3);
  ASSERT_TRUE(Undo(1000));
  ASSERT_TRUE(Undo(100));
  EXPECT_EQ(Mark(100), 1);
  EXPECT_EQ(Mark(1000), 0);
  UndoClearAll();
  EXPECT_TRUE(platform::ListFileNames(UndoFolder()).empty());
}

TEST_F(UndoTest, ClearingAndRemovingLeaveOtherFilesOfTheSamePrefixAlone) {
  Add(16, 16, 8);
  Add(32, 32, 8);
  UndoResetAll();
  Edit(0, 1);
  const std::string run = UndoSnapshotFileName(0, 0);
  const std::string folder = UndoFolder();
  const std::string name = run.substr(folder.size() + 1);          // Vexa<id><8 digits>.tmp
  const std::string prefix = name.substr(0, name.size() - 12);     // Vexa<id>
  const std::vector<std::string> foreign = {
      prefix + "1" + "00000000.tmp",  // another copy whose id begins with ours
      prefix + "0000000.tmp",         // one digit short
      name + ".bak",
      "Vexa.tmp",
  };
  for (const std::string& f : foreign) {
    uint8_t byte = 1;
    ASSERT_TRUE(platform::WritePrivateFile(folder + "/" + f, &byte, 1));
  }
  UndoRemoveImage(0);
  UndoClearAll();
  std::vector<std::string> left = platform::ListFileNames(folder);
  std::vector<std::string> expected = foreign;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST_F(UndoTest, SnapshotThatDoesNotFitTheFormatChangesNothing) {
  struct Case {
    const char* what;
    size_t offset;  // byte changed, or the length the file is cut to
    int value;      // new byte value; -1 cuts, -2 appends a byte
  };
  // A 16 x 16 format at 4 bits: palette 64 bytes, so IdxA lies at 73 and IdxB at 75.
  const Case cases[] = {
      {"width", 0, 17},        {"height", 2, 15},         {"depth", 4, 8},
      {"IdxA beyond the table", 73, 16}, {"IdxB below -1", 76, 0xFE}, {"short by one byte", 268, -1},
      {"header only", 9, -1},  {"one byte too many", 0, -2}, {"empty", 0, -1},
  };
  Add(16, 16, 4);
  UndoResetAll();
  Edit(0, 0x11);
  Edit(0, 0x22);
  const std::string path = UndoSnapshotFileName(0, 1);
  const std::vector<uint8_t> good = ReadFile(path);
  ASSERT_EQ(good.size(), 269u);
  g_aImagePalette[0].IdxA = 2;
  const tImagePalette record = g_aImagePalette[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    if (c.value == -1) bad.resize(c.offset);
    else if (c.value == -2) bad.push_back(0);
    else bad[c.offset] = uint8_t(c.value);
    ASSERT_TRUE(platform::WritePrivateFile(path, bad.data(), bad.size()));
    EXPECT_FALSE(Undo(0));
    EXPECT_EQ(UndoPosition(0), 3);
    EXPECT_EQ(Mark(0), 0x22);
    EXPECT_EQ(g_aImagePalette[0].IdxA, record.IdxA);
    EXPECT_EQ(g_aImagePalette[0].Palette, record.Palette);
  }
  ASSERT_TRUE(platform::WritePrivateFile(path, good.data(), good.size()));
  EXPECT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), 0x11);
  // A missing file refuses the same way.
  ASSERT_TRUE(platform::RemoveFile(UndoSnapshotFileName(0, 0)));
  EXPECT_FALSE(Undo(0));
  EXPECT_EQ(UndoPosition(0), 2);
}

TEST_F(UndoTest, SnapshotThatCannotBeWrittenKeepsTheHistoryAndTellsOnce) {
  Add(16, 16, 8);
  UndoResetAll();
  const uint8_t original = Mark(0);
  Edit(0, 1);
  // A folder where the next level's file would go makes that write fail.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(UndoSnapshotFileName(0, 2))));
  SetSaved(true);
  Edit(0, 2);
  EXPECT_EQ(UndoPosition(0), 2);
  EXPECT_EQ(UndoTop(0), 2);
  EXPECT_FALSE(IsSaved()) << "the edit itself still counts as a change";
  EXPECT_FALSE(IsAtSavedState());
  Edit(0, 3);
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_styles[0], platform::BoxExclamation);
  EXPECT_EQ(Mark(0), 3);
  // Back to the last state the history holds, then further back.
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), 1);
  EXPECT_EQ(UndoPosition(0), 2);
  EXPECT_TRUE(IsAtSavedState());
  EXPECT_FALSE(CanRedo(0)) << "the unrecorded edits are gone for good";
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), original);
  EXPECT_EQ(UndoPosition(0), 1);
}

// Saved while the last edit has no snapshot: the file holds that edit, so
// undoing it leaves the document changed, for good.
TEST_F(UndoTest, ASaveOfAnUnrecordedEditIsNoLevelOfTheHistory) {
  Add(16, 16, 8);
  UndoResetAll();
  Edit(0, 1);
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(UndoSnapshotFileName(0, 2))));
  Edit(0, 2);
  ASSERT_EQ(m_messages.size(), 1u);
  SetSaved(true);
  EXPECT_TRUE(IsSaved());
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), 1);
  EXPECT_FALSE(IsAtSavedState()) << "the screen no longer shows what the file holds";
  ASSERT_TRUE(Undo(0));
  EXPECT_FALSE(IsAtSavedState());
  ASSERT_TRUE(Redo(0));
  EXPECT_EQ(Mark(0), 1);
  EXPECT_FALSE(IsAtSavedState()) << "the saved edit cannot be reached again";
  EXPECT_FALSE(IsSaved());
}

TEST_F(UndoTest, AnEditWithoutItsSnapshotLeavesNothingToRedo) {
  Add(16, 16, 8);
  UndoResetAll();
  Edit(0, 1);
  Edit(0, 2);
  ASSERT_TRUE(Undo(0));
  ASSERT_TRUE(CanRedo(0));
  // The edit after the undo would be written over the redo state at level 2.
  ASSERT_TRUE(platform::RemoveFile(UndoSnapshotFileName(0, 2)));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(UndoSnapshotFileName(0, 2))));
  Edit(0, 7);
  EXPECT_FALSE(CanRedo(0)) << "redo would put the state the edit left over the edit";
  EXPECT_FALSE(Redo(0));
  EXPECT_EQ(Mark(0), 7);
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), 1);
}

TEST_F(UndoTest, NoFolderMeansNoHistoryButEditingGoesOn) {
  // A folder in which nothing can be made: read-only to this user, and for
  // root (whom permissions do not stop) a read-only file system.
  const std::string locked = m_base.path().toStdString() + "/locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
  if (::geteuid() == 0 && ::mount("tmpfs", locked.c_str(), "tmpfs", MS_RDONLY, "size=4k") != 0)
    GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  {
    ScopedEnv tmp("TMP", locked.c_str());
    UndoInitialize();
  }
  if (::geteuid() == 0) ::umount2(locked.c_str(), MNT_DETACH);
  ::chmod(locked.c_str(), 0700);
  EXPECT_TRUE(UndoFolder().empty());
  Add(16, 16, 8);
  UndoResetAll();
  Edit(0, 5);
  EXPECT_EQ(UndoPosition(0), 0);
  EXPECT_FALSE(CanUndo(0));
  EXPECT_FALSE(Undo(0));
  EXPECT_EQ(Mark(0), 5);
  EXPECT_EQ(m_messages.size(), 1u);
  EXPECT_TRUE(platform::ListFileNames(m_base.path().toStdString()).empty());
}

TEST_F(UndoTest, PrivateFolderUnderTmpElseTempElseTheSystemFolder) {
  QTemporaryDir other;
  const std::string base = m_base.path().toStdString();
  const std::string second = other.path().toStdString();
  struct Case {
    const char* tmp;
    const char* temp;
    std::string expected;
  };
  const Case cases[] = {
      {base.c_str(), second.c_str(), base},
      {"", second.c_str(), second},
      {nullptr, second.c_str(), second},
      {"", "", QDir::tempPath().toStdString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv tmp("TMP", c.tmp);
    ScopedEnv temp("TEMP", c.temp);
    UndoInitialize();
    const std::string folder = UndoFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).absolutePath().toStdString(),
              QDir(QString::fromStdString(c.expected)).absolutePath().toStdString());
    UndoTerminate();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder))) << "removed at exit";
  }
}

TEST_F(UndoTest, FolderAndFilesArePrivateAndTheFolderNameIsRandom) {
  Add(16, 16, 8);
  UndoResetAll();
  struct stat st {};
  ASSERT_EQ(stat(UndoFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(UndoSnapshotFileName(0, 0).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string first = UndoFolder();
  UndoInitialize();
  EXPECT_NE(UndoFolder(), first);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(first)));
}

TEST_F(UndoTest, CallsWithIndexesOutsideTheHistoryChangeNothing) {
  Add(16, 16, 8);
  UndoResetAll();
  SetSaved(true);
  for (int16_t bad : {int16_t(-1), int16_t(1), int16_t(32767)}) {
    SCOPED_TRACE(bad);
    UndoSaveState(bad);
    EXPECT_FALSE(Undo(bad));
    EXPECT_FALSE(Redo(bad));
    EXPECT_FALSE(CanUndo(bad));
    UndoRemoveImage(bad);
  }
  UndoInsertImage(5);
  EXPECT_EQ(UndoHistoryCount(), 1);
  EXPECT_TRUE(IsSaved());
  EXPECT_EQ(Levels(0), Range(0, 0));
}

}  // namespace

// The saved state is a level of each format's history: Undo and Redo can
// come back to it, an edit over it or the drop of its level loses it, and a
// removed format means the file holds something the document no longer does.
TEST_F(UndoTest, TellsWhetherEveryFormatStandsAtTheSavedState) {
  Add(16, 16, 8);
  Add(32, 32, 8);
  UndoResetAll();
  EXPECT_FALSE(IsAtSavedState()) << "never saved";
  SetSaved(true);
  EXPECT_TRUE(IsAtSavedState());
  Edit(1, 1);
  EXPECT_FALSE(IsAtSavedState());
  ASSERT_TRUE(Undo(1));
  EXPECT_TRUE(IsAtSavedState());
  ASSERT_TRUE(Redo(1));
  ASSERT_TRUE(Undo(1));
  Edit(1, 2);  // over the redo state, below the saved level: still reachable
  ASSERT_TRUE(Undo(1));
  EXPECT_TRUE(IsAtSavedState());

  // Saved at the limit: the next edit drops level 0 and the saved state moves down with the others.
  for (int k = 0; k < kUndoMaxStates; ++k) Edit(0, uint8_t(k));
  ASSERT_EQ(UndoPosition(0), kUndoMaxStates);
  SetSaved(true);
  Edit(0, 200);
  EXPECT_FALSE(IsAtSavedState());
  ASSERT_TRUE(Undo(0));
  EXPECT_TRUE(IsAtSavedState());
  ASSERT_TRUE(Redo(0));
  EXPECT_FALSE(IsAtSavedState());

  // A saved state undone and then written over is gone for good.
  ASSERT_TRUE(Undo(0));
  ASSERT_TRUE(Undo(0));
  Edit(0, 7);
  for (int k = 0; k < 3; ++k) Undo(0);
  for (int k = 0; k < 3; ++k) Redo(0);
  EXPECT_FALSE(IsAtSavedState());

  SetSaved(true);
  g_oIcon.RemoveFormat(1);
  g_aImagePalette.erase(g_aImagePalette.begin() + 1);
  UndoRemoveImage(1);
  EXPECT_FALSE(IsAtSavedState());
}

// The owner of a sticky temporary folder may rename entries in it, and so
// swap the undo folder for a link to the user's files while the editor
// runs. The history goes on in the folder that was made; nothing behind the
// link is written, read or removed, at a snapshot or at the end. As root
// the owner is nobody in a forked child; as anyone else the test swaps it.
TEST_F(UndoTest, AnUndoFolderSwappedForALinkNeverLeadsElsewhere) {
  const std::string top = m_base.path().toStdString();
  const std::string sticky = top + "/sticky", precious = top + "/precious", moved = sticky + "/moved";
  ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(sticky.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  if (RunningAsRoot()) {
    ASSERT_EQ(::chown(sticky.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::mkdir(precious.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((precious + "/sub").c_str(), 0700), 0);
  const std::vector<uint8_t> thesis = {'t', 'h', 'e', 's', 'i', 's'};
  for (const char* name : {"/thesis.txt", "/sub/deep.txt"})
    ASSERT_TRUE(platform::WriteFileAtomic(precious + name, thesis));
  auto preciousFiles = [&] {
    std::vector<std::string> all = platform::ListFileNames(precious);
    for (const std::string& n : platform::ListFileNames(precious + "/sub")) all.push_back("sub/" + n);
    return all;
  };
  const std::vector<std::string> kept = {"thesis.txt", "sub/deep.txt"};
  ASSERT_EQ(preciousFiles(), kept);

  {
    ScopedEnv tmp("TMP", sticky.c_str());
    UndoInitialize();
  }
  const std::string folder = UndoFolder();
  ASSERT_EQ(folder.rfind(sticky + "/", 0), 0u);
  Add(16, 16, 8);
  UndoResetAll();
  Edit(0, 1);
  const auto swap = [&] {
    return ::rename(folder.c_str(), moved.c_str()) == 0 && ::symlink(precious.c_str(), folder.c_str()) == 0;
  };
  ASSERT_TRUE(InChildAsOtherUser(swap)) << "the folder's owner swapped it";

  Edit(0, 2);
  Edit(0, 3);
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), 2);
  ASSERT_TRUE(Undo(0));
  EXPECT_EQ(Mark(0), 1);
  EXPECT_EQ(preciousFiles(), kept) << "no snapshot behind the link";
  EXPECT_EQ(platform::ListFileNames(moved).size(), 4u) << "the history stayed in its folder";
  EXPECT_TRUE(m_messages.empty());

  UndoClearAll();
  UndoTerminate();
  EXPECT_EQ(preciousFiles(), kept) << "nothing behind the link removed";
  for (const char* name : {"/thesis.txt", "/sub/deep.txt"}) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::ReadWholeFile(precious + name, bytes) && bytes == thesis) << name;
  }
  struct stat st {};
  EXPECT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is not ours to remove";
  EXPECT_TRUE(platform::ListFileNames(moved).empty());
}
