// Fuzzes what --check and --week print for arbitrary file contents, read in
// pieces of arbitrary sizes, by either mailer's reading.
//
// What leaves the reports is safe on a terminal: no byte below 0x20 but the
// line end, no DEL and no byte beyond ASCII, and on a terminal no escape
// sequence but the chart's own colours. The pieces change nothing: the report
// of a file read in pieces is the report of the whole file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mailer/reports.h"

namespace skedwiz {
namespace {

void Check(bool ok, const char* what, std::string_view text) {
  if (ok) return;
  std::fprintf(stderr, "reports: %s in:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// The chart's own colour sequences: ESC [ 3 1..6 m and ESC [ 0 m.
std::size_t ColourSequenceAt(std::string_view text, std::size_t i) {
  const std::string_view rest = text.substr(i);
  if (rest.substr(0, 4) == "\x1b[0m") return 4;
  if (rest.size() >= 5 && rest.substr(0, 3) == "\x1b[3" && rest[3] >= '1' && rest[3] <= '6' &&
      rest[4] == 'm')
    return 5;
  return 0;
}

void CheckSafe(std::string_view text, bool coloured) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t colour = coloured ? ColourSequenceAt(text, i) : 0;
    if (colour > 0) {
      i += colour;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    Check(c == '\n' || (c >= 0x20 && c < 0x7F), "a byte unsafe on a terminal", text);
    ++i;
  }
}

std::string CheckedInPieces(std::string_view bytes, std::size_t piece, MailerKind mailer) {
  CheckCounts counts;
  std::string out;
  FileCheck check = StartCheck("f", mailer);
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    CheckBytes(check, bytes.substr(at, piece), counts, out);
  FinishCheck(check, counts, out);
  return out + CheckSummary(counts) + "\n";
}

std::string ChartInPieces(std::string_view bytes, std::size_t piece, MailerKind mailer,
                          ChartColour colour) {
  FileWeek week = StartWeek("f", mailer);
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    WeekBytes(week, bytes.substr(at, piece));
  return FinishWeek(week, colour);
}

}  // namespace
}  // namespace skedwiz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skedwiz;
  if (size == 0) return 0;
  // The first byte chooses the reader and the size of the pieces.
  const MailerKind mailer = (data[0] & 1) != 0 ? MailerKind::kXe : MailerKind::kClassic;
  const std::size_t piece = 1 + (data[0] >> 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string whole = CheckedInPieces(bytes, bytes.size() + 1, mailer);
  CheckSafe(whole, false);
  Check(CheckedInPieces(bytes, piece, mailer) == whole, "pieces changed the report", whole);

  const std::string chart = ChartInPieces(bytes, bytes.size() + 1, mailer, ChartColour::kPlain);
  CheckSafe(chart, false);
  Check(ChartInPieces(bytes, piece, mailer, ChartColour::kPlain) == chart,
        "pieces changed the chart", chart);
  CheckSafe(ChartInPieces(bytes, piece, mailer, ChartColour::kColoured), true);
  return 0;
}
