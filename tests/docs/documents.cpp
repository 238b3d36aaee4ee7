/*
 * Finds the marked example blocks of a Markdown or roff document and can put new text into them.
 * ReadDocument splits the file into lines and has the reader for its format fill `examples` and
 * `faults`; a fault is recorded as text and reading goes on. ReplaceBlock edits only `lines` in
 * memory, so WriteDocument has to follow for the file to change. TextLines and LineDiff stand
 * apart from the document and compare two lists of lines.
 */
#include "docs/documents.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "support/program_run.h"

namespace skedwiz::testing {
namespace {

constexpr std::string_view kMarkdownMarker = "<!-- example:";
constexpr std::string_view kMarkdownMarkerEnd = "-->";
constexpr std::string_view kRoffMarker = ".\\\" example:";
constexpr std::string_view kFence = "```";

// Only spaces count as blanks here, so a tab stays; text of nothing but spaces gives an empty
// string.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// "KIND ARGUMENTS" of a marker's text.
void TakeMarker(std::string_view text, int line, DocumentExample& example) {
  const std::string words = Trimmed(text);
  const std::size_t blank = words.find(' ');
  example.marker_line = line;
  // With no blank, `blank` is npos and substr takes the whole text, so a marker may carry a kind
  // alone.
  example.kind = words.substr(0, blank);
  example.arguments = blank == std::string::npos ? "" : Trimmed(words.substr(blank));
}

// The roff escapes the manual page uses in its examples.
std::string Unescaped(std::string_view line) {
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash that ends the line has nothing to escape and is kept.
    if (line[i] != '\\' || i + 1 == line.size()) {
      shown += line[i];
      continue;
    }
    // Steps onto the escaped character, so each branch skips only what follows it. `\fB\-n\fR`
    // comes out as `-n`.
    const char next = line[++i];
    if (next == '-' || next == '\\' || next == 'e') {
      shown += next == '-' ? '-' : '\\';
    } else if (next == '(' && line.substr(i + 1, 2) == "dq") {
      shown += '"';
      i += 2;
    } else if (next == 'f' && i + 1 < line.size()) {
      ++i;  // a font change shows nothing
    } else if (next != '&') {
      // An escape not handled above stays visible with its backslash; only `\&` falls through and
      // shows nothing.
      shown += '\\';
      shown += next;
    }
  }
  return shown;
}

// A marker must stand directly above its fence: any other line between them, even an empty one,
// drops it.
void ReadMarkdown(Document& document) {
  std::optional<DocumentExample> pending;
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const std::string& line = document.lines[i];
    const int number = static_cast<int>(i) + 1;
    // The two marks can't overlap, since one ends in a colon and the other starts with a dash, so
    // the length below can't go under zero.
    if (line.starts_with(kMarkdownMarker) && line.ends_with(kMarkdownMarkerEnd)) {
      if (pending) document.faults.push_back(std::to_string(number) + ": a marker after a marker");
      pending.emplace();
      TakeMarker(std::string_view(line).substr(
                     kMarkdownMarker.size(),
                     line.size() - kMarkdownMarker.size() - kMarkdownMarkerEnd.size()),
                 number, *pending);
      continue;
    }
    if (!line.starts_with(kFence)) {
      if (pending) document.faults.push_back(std::to_string(number) + ": a marker with no block");
      pending.reset();
      continue;
    }
    // Without a closing fence the block runs to the end of the document.
    std::size_t end = i + 1;
    while (end < document.lines.size() && !document.lines[end].starts_with(kFence)) ++end;
    if (!pending) {
      document.faults.push_back(std::to_string(number) + ": a block with no example marker");
    } else {
      // With the fence at index 1, two lines of text and the closing fence at 4, this gives 2 and
      // 4: the fences stay outside the block.
      pending->first_line = i + 1;
      pending->end_line = end;
      pending->lines.assign(document.lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            document.lines.begin() + static_cast<std::ptrdiff_t>(end));
      document.examples.push_back(*pending);
      pending.reset();
    }
    // Leaves `i` on the closing fence and the loop steps past it; otherwise that fence would open
    // a block of its own.
    i = end;
  }
}

// A marker is taken by the next `.nf`; only requests (.RS, .IP, .PP) may
// stand between them.
void ReadRoff(Document& document) {
  std::optional<DocumentExample> pending;
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const std::string& line = document.lines[i];
    const int number = static_cast<int>(i) + 1;
    // Tested before the requests, because a marker starts with a dot as well.
    if (line.starts_with(kRoffMarker)) {
      if (pending) document.faults.push_back(std::to_string(number) + ": a marker after a marker");
      pending.emplace();
      TakeMarker(std::string_view(line).substr(kRoffMarker.size()), number, *pending);
      continue;
    }
    if (line != ".nf") {
      if (pending && !line.starts_with('.'))
        document.faults.push_back(std::to_string(number) + ": a marker with no block");
      // Text or an empty line ends the wait for a block, while a request leaves the marker
      // pending.
      if (!line.starts_with('.')) pending.reset();
      continue;
    }
    std::size_t end = i + 1;
    while (end < document.lines.size() && document.lines[end] != ".fi") ++end;
    if (!pending) {
      document.faults.push_back(std::to_string(number) + ": a block with no example marker");
    } else {
      pending->first_line = i + 1;
      pending->end_line = end;
      for (std::size_t j = i + 1; j < end; ++j)
        pending->lines.push_back(Unescaped(document.lines[j]));
      document.examples.push_back(*pending);
      pending.reset();
    }
    i = end;
  }
}

// A final line end adds no empty line, and a last line without one is still taken.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

Document ReadDocument(const std::string& source_folder, const std::string& path,
                      DocumentFormat format) {
  Document document{.path = path, .format = format};
  document.lines = SplitLines(ReadFileBytes(source_folder + "/" + path));
  if (format == DocumentFormat::kMarkdown) {
    ReadMarkdown(document);
  } else {
    ReadRoff(document);
  }
  return document;
}

std::string DocumentLine(DocumentFormat format, const std::string& shown) {
  if (format == DocumentFormat::kMarkdown) return shown;
  // Roff reads a leading dot or apostrophe as a request, so `\&` goes in front: `.nf -x` is held
  // as `\&.nf \-x`. Unescaped turns the result back into `shown`.
  std::string line = shown.starts_with('.') || shown.starts_with('\'') ? "\\&" : "";
  for (const char c : shown) {
    if (c == '\\') {
      line += "\\e";
    } else if (c == '-') {
      line += "\\-";
    } else {
      line += c;
    }
  }
  return line;
}

// Positions in `document.examples` aren't moved: putting five lines in place of two shifts each
// later block by three. When replacing several blocks, go from the last to the first, or read the
// document again.
void ReplaceBlock(Document& document, const DocumentExample& example,
                  const std::vector<std::string>& lines) {
  std::vector<std::string> written;
  for (const std::string& line : lines) written.push_back(DocumentLine(document.format, line));
  const auto first = document.lines.begin() + static_cast<std::ptrdiff_t>(example.first_line);
  const auto end = document.lines.begin() + static_cast<std::ptrdiff_t>(example.end_line);
  document.lines.erase(first, end);
  // The position is worked out anew because the erase invalidated `first`.
  document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(example.first_line),
                        written.begin(), written.end());
}

void WriteDocument(const std::string& source_folder, const Document& document) {
  std::string text;
  // Each line gets a line end, so a file that lacked one at its end gains it.
  for (const std::string& line : document.lines) text += line + "\n";
  WriteFileBytes(source_folder + "/" + document.path, text);
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  // For a line of only spaces the search gives npos, and npos + 1 wraps to 0, which empties the
  // line.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// The longest common subsequence of lines, walked from the start: small
// blocks, so the table is small.
std::string LineDiff(const std::vector<std::string>& shown, const std::vector<std::string>& got) {
  if (shown == got) return "";
  const std::size_t n = shown.size();
  const std::size_t m = got.size();
  // `common[i][j]` is the length of the longest common subsequence of `shown` from i and `got`
  // from j. The extra row and column stay 0 for an exhausted side, and filling from the end has
  // the needed neighbours ready.
  std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      common[i][j] = shown[i] == got[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
  std::string diff;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && shown[i] == got[j]) {
      diff += "  " + shown[i++] + "\n";
      ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      diff += "+ " + got[j++] + "\n";
    } else {
      diff += "- " + shown[i++] + "\n";
    }
  }
  return diff;
}

}  // namespace skedwiz::testing
