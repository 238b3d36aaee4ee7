#include "model_steps.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>

#include "console/console.h"
#include "driver/main_flow.h"

// The steps are taken where the console hands the screen to the device: the
// benchmark is linked with the linker wrapping ReadKey, Flush and CloseTerminal
// (which draws the last changes itself), so every call
// the console makes to them passes here first, while the changes of the step are
// still in the model (the device clears them once it has drawn them).
extern "C" {
skedwiz::Key __real__ZN7skedwiz7ReadKeyERNS_8TerminalERNS_6ScreenE(skedwiz::Terminal& terminal,
                                                                   skedwiz::Screen& screen);
void __real__ZN7skedwiz5FlushERNS_8TerminalERNS_6ScreenE(skedwiz::Terminal& terminal,
                                                         skedwiz::Screen& screen);
skedwiz::Key __wrap__ZN7skedwiz7ReadKeyERNS_8TerminalERNS_6ScreenE(skedwiz::Terminal& terminal,
                                                                   skedwiz::Screen& screen);
void __wrap__ZN7skedwiz5FlushERNS_8TerminalERNS_6ScreenE(skedwiz::Terminal& terminal,
                                                         skedwiz::Screen& screen);
void __real__ZN7skedwiz13CloseTerminalERNS_8TerminalERNS_6ScreenE(skedwiz::Terminal& terminal,
                                                                  skedwiz::Screen& screen);
void __wrap__ZN7skedwiz13CloseTerminalERNS_8TerminalERNS_6ScreenE(skedwiz::Terminal& terminal,
                                                                  skedwiz::Screen& screen);
}

namespace skedwiz::bench {
namespace {

// The record of the run in the child process; nothing else uses it.
struct Recording {
  std::vector<ModelStep> steps;
  ModelStep current;
};

Recording& TheRecording() {
  static Recording recording;
  return recording;
}

void TakeChanges(const Screen& screen) {
  auto& changes = TheRecording().current.changes;
  changes.insert(changes.end(), screen.changes.begin(), screen.changes.end());
}

void EndStep(const Screen& screen) {
  Recording& recording = TheRecording();
  recording.current.row = screen.row;
  recording.current.column = screen.column;
  recording.current.pending_wrap = screen.pending_wrap;
  recording.steps.push_back(std::move(recording.current));
  recording.current = ModelStep{};
}

struct StepHeader {
  std::uint32_t change_count;
  std::int32_t row;
  std::int32_t column;
  std::int32_t pending_wrap;
};

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SendSteps(int fd, const std::vector<ModelStep>& steps) {
  for (const ModelStep& step : steps) {
    const StepHeader header{static_cast<std::uint32_t>(step.changes.size()), step.row, step.column,
                            step.pending_wrap ? 1 : 0};
    WriteAll(fd, &header, sizeof header);
    WriteAll(fd, step.changes.data(), step.changes.size() * sizeof(ScreenChange));
  }
}

std::string ReadAll(int fd) {
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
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

[[noreturn]] void RunChild(const std::string& keys, int result_fd) {
  int keyboard[2];
  if (pipe(keyboard) != 0) _exit(2);
  // The session is far smaller than a pipe's buffer: all keys go in at once.
  if (!WriteAll(keyboard[1], keys.data(), keys.size())) _exit(2);
  close(keyboard[1]);
  dup2(keyboard[0], STDIN_FILENO);
  close(keyboard[0]);
  const int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, STDOUT_FILENO);
  close(null_fd);
  RunMainFlow();
  TakeChanges(TheConsole().screen);
  EndStep(TheConsole().screen);
  SendSteps(result_fd, TheRecording().steps);
  _exit(0);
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
  int result[2];
  if (pipe(result) != 0) return {};
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(result[0]);
    RunChild(keys, result[1]);
  }
  close(result[1]);
  const std::string data = ReadAll(result[0]);
  close(result[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return ParseSteps(data);
}

}  // namespace skedwiz::bench

extern "C" skedwiz::Key __wrap__ZN7skedwiz7ReadKeyERNS_8TerminalERNS_6ScreenE(
    skedwiz::Terminal& terminal, skedwiz::Screen& screen) {
  skedwiz::bench::TakeChanges(screen);
  skedwiz::bench::EndStep(screen);
  return __real__ZN7skedwiz7ReadKeyERNS_8TerminalERNS_6ScreenE(terminal, screen);
}

extern "C" void __wrap__ZN7skedwiz5FlushERNS_8TerminalERNS_6ScreenE(skedwiz::Terminal& terminal,
                                                                    skedwiz::Screen& screen) {
  skedwiz::bench::TakeChanges(screen);
  __real__ZN7skedwiz5FlushERNS_8TerminalERNS_6ScreenE(terminal, screen);
}

extern "C" void __wrap__ZN7skedwiz13CloseTerminalERNS_8TerminalERNS_6ScreenE(
    skedwiz::Terminal& terminal, skedwiz::Screen& screen) {
  skedwiz::bench::TakeChanges(screen);
  __real__ZN7skedwiz13CloseTerminalERNS_8TerminalERNS_6ScreenE(terminal, screen);
}
