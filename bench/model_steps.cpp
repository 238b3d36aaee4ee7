#include "model_steps.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "console/console.h"
#include "driver/main_flow.h"
#include "support/bytes.h"
#include "support/event_file_checks.h"

// The steps are read from the screen model's own log. The main flow runs on a
// thread of its own, on a console attached to a pipe keyboard and to no output
// (so nothing draws the changes and takes them out of the log), and the keys go
// in one at a time. Once the flow has taken a key and waits for the next one,
// everything the log gained since the last wait is that key's step.

namespace skedwiz::bench {
namespace {

// The flow waits for a key in poll: the system call it is blocked in, as the
// kernel shows it, names it.
bool WaitsInPoll(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long call = -1;
  in >> call;
#ifdef SYS_poll
  if (call == SYS_poll) return true;
#endif
  return call == SYS_ppoll;
}

std::size_t Unread(int fd) {
  int count = 0;
  ioctl(fd, FIONREAD, &count);
  return static_cast<std::size_t>(count);
}

// The flow on its thread and the keyboard it reads.
struct Flow {
  int keyboard_fd = -1;  // the write end
  int read_fd = -1;
  std::atomic<pid_t> thread_id{0};
  std::atomic<bool> ended{false};
};

// Until the flow has taken every key typed and waits for the next, or has ended;
// false when it did neither in a generous time (no step can be told then).
bool WaitForKeyWait(const Flow& flow) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flow.ended &&
         (flow.thread_id == 0 || Unread(flow.read_fd) > 0 || !WaitsInPoll(flow.thread_id))) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  // The flow is blocked in the kernel or gone: what it wrote is there to read.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return true;
}

void TakeStep(const Console& console, std::vector<ModelStep>& steps, std::size_t& taken) {
  const Screen& screen = console.screen;
  ModelStep step;
  step.changes.assign(screen.changes.begin() + static_cast<std::ptrdiff_t>(taken),
                      screen.changes.end());
  taken = screen.changes.size();
  step.row = screen.row;
  step.column = screen.column;
  step.pending_wrap = screen.pending_wrap;
  steps.push_back(std::move(step));
}

std::vector<ModelStep> RecordSession(const std::string& keys) {
  int keyboard[2];
  if (pipe(keyboard) != 0) return {};
  Flow flow;
  flow.keyboard_fd = keyboard[1];
  flow.read_fd = keyboard[0];
  Console console;
  AttachConsoleAs(console, flow.read_fd, -1,
                  TerminalSetup{InputMode::kStream, OutputMode::kNone, 0, 0});
  std::thread runner([&flow, &console] {
    flow.thread_id = gettid();
    RunMainFlowOnConsole(console);
    flow.ended = true;
  });
  std::vector<ModelStep> steps;
  std::size_t taken = 0;
  // The flow stuck out of sight: the child ends, the thread with it.
  if (!WaitForKeyWait(flow)) _exit(3);
  TakeStep(console, steps, taken);
  for (const char key : keys) {
    if (flow.ended) break;
    if (write(flow.keyboard_fd, &key, 1) != 1) break;
    if (!WaitForKeyWait(flow)) _exit(3);
    if (!flow.ended) TakeStep(console, steps, taken);
  }
  close(flow.keyboard_fd);
  runner.join();
  TakeStep(console, steps, taken);
  close(flow.read_fd);
  return steps;
}

struct StepHeader {
  std::uint32_t change_count;
  std::int32_t row;
  std::int32_t column;
  std::int32_t pending_wrap;
};

void Append(std::string& bytes, const void* data, std::size_t size) {
  bytes.append(static_cast<const char*>(data), size);
}

std::string StepBytes(const std::vector<ModelStep>& steps) {
  std::string bytes;
  for (const ModelStep& step : steps) {
    const StepHeader header{static_cast<std::uint32_t>(step.changes.size()), step.row, step.column,
                            step.pending_wrap ? 1 : 0};
    Append(bytes, &header, sizeof header);
    Append(bytes, step.changes.data(), step.changes.size() * sizeof(ScreenChange));
  }
  return bytes;
}

std::vector<ModelStep> ParseSteps(const std::string& data) {
  std::vector<ModelStep> steps;
  std::size_t at = 0;
  while (at + sizeof(StepHeader) <= data.size()) {
    StepHeader header{};
    data.copy(reinterpret_cast<char*>(&header), sizeof header, at);
    at += sizeof header;
    const std::size_t size = header.change_count * sizeof(ScreenChange);
    if (at + size > data.size()) break;
    ModelStep step;
    step.changes.resize(header.change_count);
    data.copy(reinterpret_cast<char*>(step.changes.data()), size, at);
    at += size;
    step.row = header.row;
    step.column = header.column;
    step.pending_wrap = header.pending_wrap != 0;
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace

Grid BlankGrid() {
  Grid grid;
  for (auto& row : grid) row.fill(kBlank);
  return grid;
}

void ApplyChange(Grid& grid, const ScreenChange& change) {
  switch (change.kind) {
    case ScreenChange::Kind::kPut:
      grid[change.first_row - 1][change.column - 1] = change.character;
      break;
    case ScreenChange::Kind::kScroll:
      for (int row = change.first_row; row < change.last_row; ++row) grid[row - 1] = grid[row];
      grid[change.last_row - 1].fill(kBlank);
      break;
    case ScreenChange::Kind::kClearRows:
      for (int row = change.first_row; row <= change.last_row; ++row) grid[row - 1].fill(kBlank);
      break;
    case ScreenChange::Kind::kRegion:
      break;
  }
}

std::vector<ModelStep> RunModelSession(const std::string& keys) {
  std::cout.flush();
  std::fflush(nullptr);
  // In a child of its own: the flow writes its transcript nowhere, and the
  // event file in the folder the keys name.
  return ParseSteps(testing::RunInChild([&keys] { return StepBytes(RecordSession(keys)); }));
}

}  // namespace skedwiz::bench
