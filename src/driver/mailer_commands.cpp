#include "driver/mailer_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/terminal.h"
#include "console/terminal_capability.h"
#include "driver/event_file_system.h"
#include "driver/existing_events.h"
#include "mailer/reports.h"

namespace skedwiz {
namespace {

constexpr const char* kDefaultEventFile = "binkley.evt";

// The name as given when that entry exists; otherwise the one entry of its
// folder whose name differs from it only in letter case, if there is exactly
// one (BINKLEY.EVT for binkley.evt); otherwise the name as given.
std::string FindEventFile(const std::string& name) {
  if (EntryExists(name)) return name;
  return EntryDifferingInCase(name).value_or(name);
}

void ReportUnreadable(const std::string& name, SystemError error) {
  std::fprintf(stderr, "skedwiz: %s: %s\n", name.c_str(), SystemErrorText(error).c_str());
}

void Write(const std::string& text) {
  WriteReport(text);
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
  return TerminalShowsColour(kStandardOutput) ? ChartColour::kColoured : ChartColour::kPlain;
}

}  // namespace

int RunCheck(const std::vector<std::string>& files) {
  CheckCounts counts;
  bool unreadable = false;
  for (const std::string& name : FilesOrDefault(files)) {
    std::string bytes;
    SystemError error = 0;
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
  SystemError error = 0;
  if (!ReadWholeFile(name, bytes, error)) {
    ReportUnreadable(name, error);
    return kExitUnreadable;
  }
  Write(WeekChart(name, bytes, ColourForOutput()));
  return FinishOutput(kExitNoFindings);
}

}  // namespace skedwiz
