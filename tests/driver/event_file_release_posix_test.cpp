// A failed write leaves nothing open: the file is closed before the failure is
// reported, whatever the write was (a line at the end, a line over padding, a
// 0x1A turned into a line end).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <ostream>
#include <string>

#include "driver/event_file.h"
#include "driver/event_line.h"
#include "support/event_file_checks.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::OpenDescriptorCount;
using testing::RunInChild;
using testing::TempFolder;
using testing::WriteFileBytes;

struct FailedWriteCase {
  const char* name;
  std::string before;  // the file at the open
  rlim_t room;         // bytes the file may grow by
};

void PrintTo(const FailedWriteCase& param, std::ostream* out) {
  *out << param.name;
}

class FailedWriteTest : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(FailedWriteTest, ReleasesTheFile) {
  EventFile event_file;
  const FailedWriteCase& param = GetParam();
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  WriteFileBytes(name, param.before);
  const std::string outcome = RunInChild([&] {
    const rlim_t size = param.before.size() + param.room;
    const rlimit limit{size, size};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    const int descriptors = OpenDescriptorCount();
    std::string message = "no failure";
    try {
      OpenEventFile(event_file, name);
      WriteEventLine(event_file,
                     EventLineText({"Event", "Thu", "07:00 08:00", std::string(300, ' '), ""}));
      CloseEventFile(event_file);
    } catch (const RunError& error) {
      message = error.message;
    }
    if (EventFileIsOpen(event_file) || OpenDescriptorCount() != descriptors)
      return std::string("left open");
    return message;
  });
  EXPECT_EQ(outcome, "Disk full");
}

const std::string kOld = "Event All 00:00 01:00\r\n";

INSTANTIATE_TEST_SUITE_P(
    Writes, FailedWriteTest,
    ::testing::Values(FailedWriteCase{"AtTheEnd", kOld, 10},
                      FailedWriteCase{"OverPadding", kOld + "\x1a" + std::string(20, ' '), 0},
                      FailedWriteCase{"MarkerBeforeText", kOld + "\x1a" + kOld, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skedwiz
