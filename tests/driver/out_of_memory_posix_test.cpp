// Memory running out while the program shows the preview of a very long line:
// at every limit under which the program starts at all, the run either ends
// as it would with memory enough, or says that memory ran out (the failure
// report and its line on standard error), the confirmed lines kept.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::ReadFileBytes;
using testing::Shown;
using testing::TempFolder;
using testing::WriteFileBytes;

const std::string kOld = "Event All 00:00 01:00 \r\n";

// The calling event with the most errorlevel tags there may be, each asked
// with an extension where one is asked: a line of more than 400,000 bytes.
std::string LongestLineAnswers(const TempFolder& folder) {
  const std::vector<testing::Question> questions =
      testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent(), true, false}});
  // The answers before the count, then the count and its tags.
  std::string input =
      testing::AnswersBefore(questions, testing::IndexOf(questions, testing::prompt::kTagCount));
  input += "32767\n";
  for (int tag = 1; tag <= 32767; ++tag) input += tag <= 3 ? "1\n" : "1\nxyz\n";
  return input + "y\nn\n";
}

struct LimitedRun {
  bool started = false;
  std::string problem;  // empty: the run ended in one of the two ways allowed
  bool ran_out = false;
};

// Unused where the address sanitizer leaves no room for a limit.
[[maybe_unused]] LimitedRun RunWithin(rlim_t limit) {
  TempFolder folder;
  const std::string path = folder.path() + "/binkley.evt";
  WriteFileBytes(path, kOld);
  const std::string transcript = folder.path() + "/transcript";
  // The limit is inherited through the exec; the test takes its own back at once.
  rlimit old_limit{};
  if (getrlimit(RLIMIT_AS, &old_limit) != 0) return {false, "no limit"};
  rlimit low = old_limit;
  low.rlim_cur = limit;
  testing::PipedProgram program;
  testing::ProgramGuard guard{program};
  if (setrlimit(RLIMIT_AS, &low) != 0) return {false, "no limit"};
  testing::StartProgram(program,
                        {.folder = folder.path(), .output_path = transcript, .error_apart = true});
  setrlimit(RLIMIT_AS, &old_limit);
  testing::Type(program, LongestLineAnswers(folder));
  const testing::ProgramRun run = testing::Finish(program);
  const std::string shown = ReadFileBytes(transcript);
  LimitedRun result;
  result.started = shown.find(testing::prompt::kFolder) != std::string::npos;
  if (!result.started) return result;
  const std::string file = ReadFileBytes(path);
  const std::string tail = Shown(shown.substr(shown.size() > 300 ? shown.size() - 300 : 0));
  if (run.exit_status == 0) {
    if (file.size() < 200000 || file.rfind(kOld, 0) != 0 || !file.ends_with(",XYZ\r\n"))
      result.problem = "exit 0 without the line in the file";
    return result;
  }
  result.ran_out = true;
  if (run.exit_status != 1) result.problem = "exit status " + std::to_string(run.exit_status);
  if (shown.find("\nOut of memory in module SKEDWIZ  at address 1F3A:0935\n") == std::string::npos)
    result.problem += " no failure report: " + tail;
  if (run.error != "skedwiz: Out of memory\n")
    result.problem += " standard error: " + Shown(run.error);
  if (file != kOld && !(file.rfind(kOld, 0) == 0 && file.ends_with(",XYZ\r\n")))
    result.problem += " the file holds part of a line";
  return result;
}

TEST(OutOfMemory, EveryLimitThatLetsTheProgramStartGetsTheReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#else
  int started = 0;
  int ran_out = 0;
  // From a limit that is enough down to one under which the program cannot start.
  for (rlim_t limit = 64u << 20; limit >= (1u << 20); limit = limit * 7 / 8) {
    SCOPED_TRACE("limit " + std::to_string(limit >> 10) + " KiB");
    const LimitedRun run = RunWithin(limit);
    if (!run.started) break;
    ++started;
    if (run.ran_out) ++ran_out;
    EXPECT_EQ(run.problem, "");
  }
  EXPECT_GT(ran_out, 0) << "memory never ran out";
  EXPECT_GT(started, ran_out) << "no limit was enough";
#endif
}

}  // namespace
}  // namespace skedwiz
