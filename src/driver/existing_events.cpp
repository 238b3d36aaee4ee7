#include "driver/existing_events.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "mailer/event_reader.h"

namespace skedwiz {
namespace {

constexpr std::size_t kNoteWidth = 80;
constexpr std::size_t kReadChunk = 1 << 16;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string_view NotePrefix(FindingKind kind) {
  switch (kind) {
    case FindingKind::kSkipped:
      return "Note: the mailer skips this event: ";
    case FindingKind::kMisread:
      return "Note: the mailer misreads this event: ";
    case FindingKind::kShadowed:
      return "Note: the mailer never runs this event: ";
  }
  return "Note: ";
}

// Names as many of the lines as fit the row.
std::string ShadowNote(const std::vector<long>& lines) {
  for (std::size_t most = 3; most > 0; --most) {
    const std::string note =
        std::string(NotePrefix(FindingKind::kShadowed)) + ShadowReason(lines, most) + ".";
    if (note.size() <= kNoteWidth) return note;
  }
  return std::string(NotePrefix(FindingKind::kShadowed)) + "lines above hold all its times.";
}

long PhysicalLines(std::string_view bytes) {
  const std::string_view read = bytes.substr(0, bytes.find('\x1A'));
  const long ends = static_cast<long>(std::count(read.begin(), read.end(), '\n'));
  return ends + (read.empty() || read.back() == '\n' ? 0 : 1);
}

}  // namespace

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

std::string FindEventFile(const std::string& name) {
  struct stat status {};
  if (lstat(name.c_str(), &status) == 0) return name;
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  DIR* entries = opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return name;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(entries))
    if (Upper(entry->d_name) == Upper(file)) matches.emplace_back(entry->d_name);
  closedir(entries);
  return matches.size() == 1 ? folder + matches.front() : name;
}

ExistingEvents ReadExistingEvents(const std::string& event_file_name) {
  ExistingEvents existing;
  const std::string path = FindEventFile(event_file_name);
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > kLargestFileRead)
    return existing;
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(path, bytes, error) || bytes.size() > kLargestFileRead) return existing;
  existing.known = true;
  for (const ReadEvent& event : EventsRead(ReadEventFileText(bytes)))
    AddToCoverage(existing.coverage, event);
  existing.next_line = PhysicalLines(bytes) + 1;
  return existing;
}

void AddWrittenLine(ExistingEvents& existing, const std::string& line_text) {
  if (!existing.known) return;
  const LineReading reading = ReadEventLine(std::string_view(line_text).substr(0, 254));
  if (reading.is_event && !reading.skipped)
    AddToCoverage(existing.coverage, {existing.next_line, reading.event});
  ++existing.next_line;
}

std::vector<std::string> MailerNotes(const std::string& line_text, const ExistingEvents& existing) {
  std::vector<std::string> notes;
  for (const Finding& finding : FindingsOfLineText(line_text))
    notes.push_back(std::string(NotePrefix(finding.kind)) + finding.reason + ".");
  if (!existing.known) return notes;
  const LineReading reading = ReadEventLine(std::string_view(line_text).substr(0, 254));
  if (!reading.is_event || reading.skipped) return notes;
  const std::vector<long> above = ShadowingLines(existing.coverage, reading.event);
  if (!above.empty()) notes.push_back(ShadowNote(above));
  return notes;
}

}  // namespace skedwiz
