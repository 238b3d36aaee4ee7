#include "driver/mailer_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/event_file_system.h"
#include "driver/existing_events.h"
#include "mailer/reports.h"

namespace skedwiz {
namespace {

constexpr const char* kDefaultEventFile = "binkley.evt";
constexpr std::size_t kReadChunk = 1 << 16;

// The file's bytes; false with the system's error number when it can't be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return false;
  }
  bytes.clear();
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got > 0) {
      bytes.append(chunk.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    error = got < 0 ? errno : 0;
    close(fd);
    return got == 0;
  }
}

// The name as given when that entry exists; otherwise the one entry of its
// folder whose name differs from it only in letter case, if there is exactly
// one (BINKLEY.EVT for binkley.evt); otherwise the name as given.
std::string FindEventFile(const std::string& name) {
  struct stat status {};
  if (lstat(name.c_str(), &status) == 0) return name;
  return EntryDifferingInCase(name).value_or(name);
}

void ReportUnreadable(const std::string& name, int error) {
  std::fprintf(stderr, "skedwiz: %s: %s\n", name.c_str(), std::strerror(error));
}

void Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// Everything printed must have reached standard output.
int FinishOutput(int status) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  const int error = errno;
  std::fprintf(stderr, "skedwiz: standard output: %s\n", std::strerror(error));
  return kExitUnreadable;
}

std::vector<std::string> FilesOrDefault(const std::vector<std::string>& files) {
  if (!files.empty()) return files;
  return {FindEventFile(kDefaultEventFile)};
}

// NO_COLOR set to anything but the empty text turns colour off.
ChartColour ColourForOutput() {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && no_color[0] != '\0') return ChartColour::kPlain;
  return isatty(STDOUT_FILENO) == 1 ? ChartColour::kColoured : ChartColour::kPlain;
}

}  // namespace

int RunCheck(const std::vector<std::string>& files) {
  CheckCounts counts;
  bool unreadable = false;
  for (const std::string& name : FilesOrDefault(files)) {
    std::string bytes;
    int error = 0;
    if (!ReadWholeFile(name, bytes, error)) {
      ReportUnreadable(name, error);
      unreadable = true;
      continue;
    }
    std::string out;
    CheckEventFileText(name, bytes, counts, out);
    Write(out);
  }
  Write(CheckSummary(counts) + "\n");
  if (unreadable) return FinishOutput(kExitUnreadable);
  return FinishOutput(HasFindings(counts) ? kExitFindings : kExitNoFindings);
}

int RunWeek(const std::vector<std::string>& files) {
  const std::string name = FilesOrDefault(files).front();
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(name, bytes, error)) {
    ReportUnreadable(name, error);
    return kExitUnreadable;
  }
  Write(WeekChart(name, bytes, ColourForOutput()));
  return FinishOutput(kExitNoFindings);
}

}  // namespace skedwiz
