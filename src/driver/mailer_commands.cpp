#include "driver/mailer_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/terminal.h"
#include "console/terminal_capability.h"
#include "driver/event_file_system.h"
#include "driver/existing_events.h"
#include "mailer/reports.h"

namespace skedwiz {
namespace {

constexpr const char* kStandardInputName = "-";
constexpr std::size_t kReadPieceSize = 1 << 16;
constexpr const char* kTooLarge = "File too large";
constexpr const char* kOutOfMemory = "Out of memory";

// The name as given when that entry exists; otherwise the one entry of its
// folder whose name differs from it only in letter case, if there is exactly
// one (BINKLEY.EVT for binkley.evt); otherwise the name as given.
std::string FindEventFile(const std::string& name) {
  if (EntryExists(name)) return name;
  return EntryDifferingInCase(name).value_or(name);
}

void ReportUnreadable(const std::string& name, const std::string& reason) {
  const std::string shown = Visible(name);
  std::fprintf(stderr, "skedwiz: %s: %s\n", shown.c_str(), Visible(reason).c_str());
}

void Write(std::string& text) {
  WriteReport(text);
  text.clear();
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
  return {FindEventFile(std::string(kEventFileName))};
}

// NO_COLOR set to anything but the empty text turns colour off.
ChartColour ColourForOutput() {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && no_color[0] != '\0') return ChartColour::kPlain;
  return TerminalShowsColour(kStandardOutput) ? ChartColour::kColoured : ChartColour::kPlain;
}

// Reads the file from its start to its end a piece at a time, each piece given
// to `take`; false, with the failure said on standard error, when it can't be
// read to its end.
template <typename Take>
bool ReadPieces(const std::string& name, Take&& take) {
  ReadingFile file;
  SystemError error = 0;
  if (name == kStandardInputName) {
    file = StandardInputForReading();
  } else if (!OpenForReading(name, file, error)) {
    ReportUnreadable(name, SystemErrorText(error));
    return false;
  }
  const std::optional<std::uint64_t> size = RegularFileSize(file);
  bool read = size.value_or(0) <= kLargestEventFile;
  const char* reason = kTooLarge;
  try {
    std::string piece(kReadPieceSize, '\0');
    std::uint64_t total = 0;
    while (read) {
      std::size_t got = 0;
      if (!ReadPiece(file, piece.data(), piece.size(), got, error)) {
        read = false;
        reason = nullptr;
        break;
      }
      if (got == 0) break;
      total += got;
      if (total > kLargestEventFile) {
        read = false;
        break;
      }
      take(std::string_view(piece.data(), got));
    }
  } catch (const std::bad_alloc&) {
    read = false;
    reason = kOutOfMemory;
  }
  CloseReading(file);
  if (!read) ReportUnreadable(name, reason != nullptr ? std::string(reason) : SystemErrorText(error));
  return read;
}

bool CheckFile(const std::string& name, MailerKind mailer, CheckCounts& counts) {
  FileCheck report = StartCheck(name, mailer);
  std::string out;
  const bool read = ReadPieces(name, [&](std::string_view piece) {
    CheckBytes(report, piece, counts, out);
    Write(out);
  });
  if (!read) return false;
  try {
    FinishCheck(report, counts, out);
  } catch (const std::bad_alloc&) {
    ReportUnreadable(name, kOutOfMemory);
    return false;
  }
  Write(out);
  return true;
}

// What could not be allocated is said, never left to abort the program.
int OutOfMemory() {
  std::fprintf(stderr, "skedwiz: %s\n", kOutOfMemory);
  return kExitUnreadable;
}

}  // namespace

int RunCheck(const std::vector<std::string>& files, MailerKind mailer) try {
  CheckCounts counts;
  bool unreadable = false;
  for (const std::string& name : FilesOrDefault(files))
    if (!CheckFile(name, mailer, counts)) unreadable = true;
  std::string summary = CheckSummary(counts) + "\n";
  Write(summary);
  if (unreadable) return FinishOutput(kExitUnreadable);
  return FinishOutput(HasFindings(counts) ? kExitFindings : kExitNoFindings);
} catch (const std::bad_alloc&) {
  return OutOfMemory();
}

int RunWeek(const std::vector<std::string>& files, MailerKind mailer) try {
  const std::string name = FilesOrDefault(files).front();
  FileWeek report = StartWeek(name, mailer);
  if (!ReadPieces(name, [&](std::string_view piece) { WeekBytes(report, piece); }))
    return kExitUnreadable;
  std::string chart;
  try {
    chart = FinishWeek(report, ColourForOutput());
  } catch (const std::bad_alloc&) {
    ReportUnreadable(name, kOutOfMemory);
    return kExitUnreadable;
  }
  Write(chart);
  return FinishOutput(kExitNoFindings);
} catch (const std::bad_alloc&) {
  return OutOfMemory();
}

}  // namespace skedwiz
