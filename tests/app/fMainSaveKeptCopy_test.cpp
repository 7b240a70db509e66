// A save in place whose old bytes could not be put back tells the user so,
// and where the copy that holds them is.
#include <unistd.h>

#include <filesystem>

#include "platform/FileIO.h"
#include "tests/app/fMainFixture.h"

using namespace mainfx;

TEST_F(MainWindow, AFailedRestoreSaysWhereTheOldBytesAre) {
  const std::string path = Path("linked.ico");
  ASSERT_TRUE(WriteDocument(path, {{32, 32, 8}}));
  ASSERT_EQ(::link(path.c_str(), Path("second.ico").c_str()), 0);  // written in place
  std::vector<uint8_t> before;
  ASSERT_TRUE(platform::ReadWholeFile(path, before));
  Load({QString::fromStdString(path)});
  Stroke(0, 0, 5, 5);

  platform::FailWriteSteps({platform::WriteStep::Sync, platform::WriteStep::Restore}, EIO);
  w->mnuFile[FileSave]->trigger();
  platform::FailWriteStep(platform::WriteStep::None);

  const std::string kept = platform::OldBytesKeptIn();
  ASSERT_FALSE(kept.empty());
  std::vector<uint8_t> inCopy;
  ASSERT_TRUE(platform::ReadWholeFile(kept, inCopy));
  EXPECT_EQ(inCopy, before);
  EXPECT_EQ(std::filesystem::path(kept).parent_path(), std::filesystem::canonical(folder.path().toStdString()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Unexpected error saving resource.\nThe old file could not be put back; a copy of it is kept in\n" + kept);
  EXPECT_EQ(boxes[0].style, 48);
  EXPECT_FALSE(IsSaved());

  // A save that puts the old bytes back, or goes through, tells no copy.
  boxes.clear();
  platform::FailWriteStep(platform::WriteStep::Sync, EIO);
  w->mnuFile[FileSave]->trigger();
  platform::FailWriteStep(platform::WriteStep::None);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unexpected error saving resource.");
  w->mnuFile[FileSave]->trigger();
  EXPECT_TRUE(IsSaved());
  EXPECT_EQ(boxes.size(), 1u);
}
