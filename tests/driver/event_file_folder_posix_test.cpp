// The event file in a folder that its user may write in but not read: the run
// creates the file, writes its lines and closes it without a failure, though
// the folder cannot be opened to make the new name durable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "driver/event_file.h"
#include "driver/event_line.h"
#include "support/event_file_checks.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::OpenDescriptorCount;
using testing::ReadFileBytes;
using testing::RunInChild;
using testing::TempFolder;

TEST(EventFileFolder, FolderThatCannotBeReadTakesANewFile) {
  EventFile event_file;
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  const EventLine line{"Event", "Wed", "05:00 06:00", "", ""};
  chmod(folder.path().c_str(), 0333);
  const std::string outcome = RunInChild([&] {
    if (!testing::BecomeUnprivileged()) return std::string("skip");
    const int descriptors = OpenDescriptorCount();
    try {
      OpenEventFile(event_file, name);
      WriteEventLine(event_file, EventLineText(line));
      CloseEventFile(event_file);
    } catch (const RunError& error) {
      return error.message;
    }
    return OpenDescriptorCount() == descriptors ? std::string("no failure") : "left open";
  });
  chmod(folder.path().c_str(), 0700);
  if (outcome == "skip") GTEST_SKIP() << "cannot become an unprivileged user here";
  EXPECT_EQ(outcome, "no failure");
  EXPECT_EQ(ReadFileBytes(name), EventLineText(line) + "\r\n");
}

}  // namespace
}  // namespace skedwiz
