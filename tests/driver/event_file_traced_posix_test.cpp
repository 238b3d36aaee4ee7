// The real program run under strace, which stops it at an exact system call of
// the event file: a kill as a write is about to start, a refused sync, and a
// record of which files and folders were made durable, and when.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run_error.h"
#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::SessionEvent;
using testing::TempFolder;
using testing::WriteFileBytes;

// Runs the program under strace with `tracing` as strace's options and `input`
// as its whole standard input. A leak check at the end cannot run in a traced
// program (it traces the program itself), so a sanitizer build is told not to try.
testing::ProgramOptions TracedOptions(const std::string& folder) {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = sanitizer != nullptr ? std::string(sanitizer) + ":" : "";
  return {.folder = folder, .environment = {"ASAN_OPTIONS=" + options + "detect_leaks=0"}};
}

std::vector<std::string> TracedCommand(const std::vector<std::string>& tracing) {
  std::vector<std::string> command = {"strace", "-qq"};
  command.insert(command.end(), tracing.begin(), tracing.end());
  command.push_back(SKEDWIZ_PROGRAM);
  return command;
}

ProgramRun RunTraced(const std::string& folder, const std::vector<std::string>& tracing,
                     const std::string& input) {
  return testing::RunToEnd(TracedOptions(folder), input, TracedCommand(tracing));
}

// strace may be missing, or the machine may not let one process trace another.
bool CanTrace() {
  TempFolder folder;
  const ProgramRun run = RunTraced(folder.path(), {"-o", "/dev/null", "-e", "trace=none"}, "");
  return run.output.find(testing::prompt::kFolder) != std::string::npos;
}

std::string Letters(std::size_t count, char first) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + (first - 'a' + i) % 26);
  return text;
}

// A short line, a line of more than two 512-byte buffers, a short line.
std::vector<SessionEvent> Session() {
  std::vector<std::string> levels;
  std::vector<std::string> extensions;
  for (int i = 0; i < 8; ++i) {
    levels.push_back(std::to_string(10 + i));
    if (i >= 3) extensions.push_back(Letters(240, static_cast<char>('a' + i)));
  }
  return {
      {testing::ReceiveOnlyEvent()},
      {testing::TaggedEvent("Sat", levels, extensions)},
      {testing::CallingEvent(), true, false},
  };
}

std::string Input(const TempFolder& folder, const std::vector<SessionEvent>& session) {
  return testing::AnswersBefore(testing::SessionQuestions(folder.Answer(), session),
                                std::string::npos);
}

class TracedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanTrace()) GTEST_SKIP() << "strace cannot trace a program here";
  }
};

const std::string kOld = "Event All 00:00 01:00 \r\n";
// Only the calls on the event file count (strace -P): the transcript is written too.
const std::string kFileWrites = "write,writev,pwrite64,pwritev,pwritev2";

// The folder as the trace names it: symbolic links resolved.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  const std::string text = real;
  free(real);
  return text;
}

// A kill as the program is about to make its n-th write to the event file, for
// every n: the file holds what it held before (its 0x1A before text perhaps a
// line end already) and whole new lines, never part of one, however long.
struct KillStart {
  const char* name;
  std::string bytes;
  std::string kept;  // what stands before the new lines once one is written
};

TEST_F(TracedTest, KillBeforeAnyWriteLeavesOnlyWholeLines) {
  const std::vector<SessionEvent> session = Session();
  ASSERT_GT(session[1].event.line.size(), 1024u);
  for (const KillStart& start :
       {KillStart{"a plain file", kOld, kOld},
        KillStart{"a 0x1A before text", kOld + "\x1a" + kOld, kOld + "\n" + kOld},
        KillStart{"a 0x1A and padding", kOld + "\x1a  \r\n", kOld}}) {
    std::vector<std::string> allowed = {start.bytes, start.kept};
    for (const SessionEvent& pass : session) allowed.push_back(allowed.back() + pass.event.line);
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(start.name) + ", killed at write " + std::to_string(n));
      TempFolder folder;
      const std::string path = folder.EventFilePath();
      WriteFileBytes(path, start.bytes);
      const ProgramRun run =
          RunTraced(folder.path(),
                    {"-o", "/dev/null", "-P", RealPath(path), "-e", "trace=" + kFileWrites, "-e",
                     "inject=" + kFileWrites + ":signal=KILL:when=" + std::to_string(n)},
                    Input(folder, session));
      const std::string file = ReadFileBytes(path);
      EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), file) != allowed.end()) << file;
      if (run.exit_status != 128 + SIGKILL) {
        EXPECT_EQ(run.exit_status, 0) << run.output;
        EXPECT_EQ(file, allowed.back());
        EXPECT_GT(n, 1) << "no write was traced";
        break;
      }
      ASSERT_LT(n, 50) << "more writes than lines";
    }
  }
}

// Whether the trace shows a sync of the descriptor of `path` that succeeded.
bool SyncedWell(const std::string& calls, const std::string& path) {
  std::size_t start = 0;
  for (std::size_t end = calls.find('\n'); end != std::string::npos;
       start = end + 1, end = calls.find('\n', start)) {
    const std::string call = calls.substr(start, end - start);
    if (call.find("<" + path + ">)") != std::string::npos && call.ends_with("= 0")) return true;
  }
  return false;
}

// The close makes the lines durable, and a file the run created durable by its
// name too: the folder that holds the new name is synced as well.
TEST_F(TracedTest, CloseSyncsTheFileAndTheFolderOfANewFile) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "an existing file" : "a new file");
    TempFolder folder;
    TempFolder trace_folder;
    const std::string path = folder.EventFilePath();
    if (exists) WriteFileBytes(path, kOld);
    const std::string trace = trace_folder.path() + "/trace";
    const ProgramRun run =
        RunTraced(folder.path(), {"-o", trace, "-y", "-e", "trace=fsync,fdatasync"},
                  Input(folder, {{testing::CallingEvent(), true, false}}));
    EXPECT_EQ(run.exit_status, 0) << run.output;
    const std::string calls = ReadFileBytes(trace);
    EXPECT_TRUE(SyncedWell(calls, RealPath(path))) << calls;
    if (!exists) {
      EXPECT_TRUE(SyncedWell(calls, RealPath(folder.path()))) << calls;
    }
  }
}

// The traced calls, one a line.
std::vector<std::string> Calls(const std::string& trace) {
  std::vector<std::string> calls;
  std::size_t start = 0;
  for (std::size_t end = trace.find('\n'); end != std::string::npos;
       start = end + 1, end = trace.find('\n', start))
    calls.push_back(trace.substr(start, end - start));
  return calls;
}

bool IsCallOn(const std::string& call, std::string_view name, const std::string& path) {
  return call.starts_with(name) && call.find("<" + path + ">") != std::string::npos;
}

// Answers typed on a keyboard: each confirmed line is written, then made
// durable (and the name of the file the run created, once), and only then is
// the next question shown; the close then has nothing left to sync. Calls of
// the program's own, in the order it made them.
TEST_F(TracedTest, TypedLineIsDurableBeforeTheNextQuestion) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "an existing file" : "a new file");
    TempFolder folder;
    TempFolder trace_folder;
    const std::string path = folder.path() + "/binkley.evt";
    if (exists) WriteFileBytes(path, kOld);
    const std::string trace = trace_folder.path() + "/trace";
    const std::vector<SessionEvent> session = {{testing::ReceiveOnlyEvent()},
                                               {testing::CallingEvent(), true, false}};
    testing::TerminalProgram program;
    testing::TerminalProgramGuard guard{program};
    testing::StartInTerminal(
        program, TracedOptions(folder.path()),
        TracedCommand({"-o", trace, "-y", "-s", "256", "-e", "trace=write,fdatasync,fsync"}));
    ASSERT_TRUE(testing::WaitForShown(program, testing::prompt::kFolder));
    program.pty.Type(testing::Typed(testing::SessionQuestions(folder.Answer(), session), "\r"));
    ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
    EXPECT_EQ(program.exit_status, 0);
    EXPECT_EQ(ReadFileBytes(path), (exists ? kOld : "") + session[0].event.line +
                                       session[1].event.line);
    const std::string file = RealPath(path);
    const std::vector<std::string> calls = Calls(ReadFileBytes(trace));
    int lines = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (!IsCallOn(calls[i], "write(", file)) continue;
      ++lines;
      SCOPED_TRACE("line " + std::to_string(lines));
      std::size_t next = i + 1;
      ASSERT_LT(next, calls.size());
      EXPECT_TRUE(IsCallOn(calls[next], "fdatasync(", file) && calls[next].ends_with("= 0"))
          << calls[next];
      if (!exists && lines == 1) {
        ++next;
        ASSERT_LT(next, calls.size());
        EXPECT_TRUE(IsCallOn(calls[next], "fsync(", RealPath(folder.path()))) << calls[next];
      }
      ++next;
      ASSERT_LT(next, calls.size());
      // The next question, written to the terminal (through the program's own
      // descriptor for it).
      EXPECT_TRUE(calls[next].starts_with("write(") &&
                  calls[next].find("</dev/pts/") != std::string::npos)
          << calls[next];
    }
    EXPECT_EQ(lines, 2) << ReadFileBytes(trace);
    const auto synced = [&](std::string_view call, const std::string& path) {
      return std::count_if(calls.begin(), calls.end(),
                           [&](const std::string& made) { return IsCallOn(made, call, path); });
    };
    EXPECT_EQ(synced("fdatasync(", file), 2) << ReadFileBytes(trace);
    EXPECT_EQ(synced("fsync(", file), 0) << ReadFileBytes(trace);
    EXPECT_EQ(synced("fsync(", RealPath(folder.path())), exists ? 0 : 1) << ReadFileBytes(trace);
  }
}

// A typed line the system refuses to make durable ends the run as a refused
// sync at the close does: the failure report, exit status 1, the line kept.
TEST_F(TracedTest, RefusedSyncOfATypedLineFailsTheWrite) {
  TempFolder folder;
  const std::string path = folder.path() + "/binkley.evt";
  WriteFileBytes(path, kOld);
  const testing::EventScript event = testing::CallingEvent();
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  testing::StartInTerminal(program, TracedOptions(folder.path()),
                           TracedCommand({"-o", "/dev/null", "-e", "trace=fdatasync", "-e",
                                          "inject=fdatasync:error=EIO:when=1"}));
  ASSERT_TRUE(testing::WaitForShown(program, testing::prompt::kFolder));
  program.pty.Type(testing::Typed(testing::SessionQuestions(folder.Answer(), {{event}}), "\r"));
  EXPECT_TRUE(testing::WaitForShown(program, "Device fault in module SKEDWIZ  at address " +
                                                 FailureLocation(FailurePlace::kWrite)));
  ASSERT_TRUE(testing::WaitForTerminalExit(program, "x"));
  EXPECT_EQ(program.exit_status, 1);
  EXPECT_EQ(ReadFileBytes(path), kOld + event.line);
}

// Piped answers: the lines are made durable together, once, at the close.
TEST_F(TracedTest, PipedLinesAreMadeDurableOnceAtTheClose) {
  TempFolder folder;
  TempFolder trace_folder;
  const std::string path = folder.path() + "/binkley.evt";
  WriteFileBytes(path, kOld);
  const std::string trace = trace_folder.path() + "/trace";
  const ProgramRun run =
      RunTraced(folder.path(), {"-o", trace, "-y", "-e", "trace=fsync,fdatasync"},
                Input(folder, {{testing::ReceiveOnlyEvent()},
                               {testing::CallingEvent()},
                               {testing::CallingEvent(), true, false}}));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  const std::string calls = ReadFileBytes(trace);
  EXPECT_EQ(testing::CountOf(calls, "fdatasync("), 0) << calls;
  EXPECT_EQ(testing::CountOf(calls, "fsync("), 1) << calls;
  EXPECT_TRUE(SyncedWell(calls, RealPath(path))) << calls;
}

// One piped event into an existing file: the calls the run makes on the event
// file from its open to its close. One look at the file (a stat) at the open,
// one at the path before the notes under the preview, one before the line is
// written and one after it, so that the next notes and the next line can tell
// whether anybody else changed the file since.
TEST_F(TracedTest, OnePipedEventMakesFewCallsOnTheEventFile) {
  TempFolder folder;
  TempFolder trace_folder;
  const std::string path = folder.EventFilePath();
  WriteFileBytes(path, kOld);
  const std::string trace = trace_folder.path() + "/trace";
  const ProgramRun run = RunTraced(folder.path(), {"-o", trace, "-P", RealPath(path)},
                                   Input(folder, {{testing::CallingEvent(), true, false}}));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(path), kOld + testing::CallingEvent().line);
  const std::vector<std::string> calls = Calls(ReadFileBytes(trace));
  const auto looks = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.starts_with("newfstatat(") || call.starts_with("fstat(") ||
           call.starts_with("statx(") || call.starts_with("stat(") || call.starts_with("lstat(");
  });
  EXPECT_LE(calls.size(), 14u) << ReadFileBytes(trace);
  EXPECT_LE(looks, 4) << ReadFileBytes(trace);
}

// The system refuses to make the file durable: the run ends with the failure
// report of the close, exit status 1, the confirmed line still in the file.
struct SyncRefusal {
  const char* error;
  const char* message;
};

TEST_F(TracedTest, RefusedSyncFailsTheClose) {
  for (const SyncRefusal& refusal :
       {SyncRefusal{"EIO", "Device fault"}, SyncRefusal{"ENOSPC", "Disk full"},
        SyncRefusal{"EDQUOT", "Disk full"}}) {
    SCOPED_TRACE(refusal.error);
    TempFolder folder;
    const std::string path = folder.EventFilePath();
    WriteFileBytes(path, kOld);
    const testing::EventScript event = testing::CallingEvent();
    const ProgramRun run =
        RunTraced(folder.path(),
                  {"-o", "/dev/null", "-e", "trace=fsync,fdatasync", "-e",
                   "inject=fsync,fdatasync:error=" + std::string(refusal.error) + ":when=1"},
                  Input(folder, {{event, true, false}}));
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find(std::string(refusal.message) + " in module SKEDWIZ  at address " +
                              FailureLocation(FailurePlace::kClose)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadFileBytes(path), kOld + event.line);
  }
}

}  // namespace
}  // namespace skedwiz
