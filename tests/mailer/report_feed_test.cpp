// The reports read an event file a piece at a time: however its bytes are cut
// into pieces, they read the lines the mailer reads from the whole file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailer/event_reader.h"
#include "mailer/reports.h"

namespace skedwiz {
namespace {

// "LINE: kind reason / ..." for each event line read.
std::string Described(const std::vector<EventFileLine>& lines) {
  // Turns the lines into one text, so that two readings compare with a single string check and a
  // failure shows both in full. Only the line number, the read or skipped state and the finding
  // reasons take part.
  std::string text;
  for (const EventFileLine& line : lines) {
    text += std::to_string(line.number) + (line.reading.skipped ? " skipped" : " read");
    for (const Finding& finding : line.reading.findings) text += " / " + finding.reason;
    text += "\n";
  }
  return text;
}

// Reads `bytes` the way a report does, in pieces of `piece` bytes; substr cuts the last one short.
// `piece` must not be 0, or the loop never advances. FinishFeed comes last because a final line
// may have no line end to complete it.
std::string Fed(const std::string& bytes, std::size_t piece) {
  EventFileFeed feed;
  std::vector<EventFileLine> lines;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    FeedBytes(feed, std::string_view(bytes).substr(at, piece), lines);
  FinishFeed(feed, lines);
  return Described(lines);
}

// A line of `length` characters with event lines where the mailer's pieces of
// it start (every 254 characters).
std::string LongLine(std::size_t length, const std::vector<std::size_t>& events_at) {
  std::string line(length, 'x');
  for (const std::size_t piece : events_at) {
    // The remainder keeps the hour below 24: piece 33 gives 9:00, piece 40 gives 16:00.
    const std::string event = "Event All " + std::to_string(piece % 24) + ":00 Bogus";
    // Overwrites filler, so the length stays the same unless the event runs past the end: 21
    // characters at piece 40 of a line with 17 left there make it 4 longer. A start beyond the end
    // makes replace throw.
    line.replace(piece * 254, event.size(), event);
  }
  return line;
}

TEST(ReportFeed, PiecesOfAnySizeReadAsTheWholeFile) {
  struct Case {
    std::string what;
    std::string bytes;
  };
  // "\x1a" stands apart from "Event" because the E would otherwise be taken as another hex digit.
  // The bytes with NULs need an explicit length, or the string would end at the first NUL.
  const std::vector<Case> cases = {
      {"short lines, CR LF and LF, no end at the last",
       "; comment\r\nEvent All 1:00 2:00\r\nEvent Sunday 1:00\nEvent Mon 22:60"},
      {"a CR of its own before the end of the file", "Event All 1:00 2:00\r"},
      {"a marker inside a line, event lines after it",
       "Event All 1:00 2:00\r\nEvent Mon 3:00\x1a 4:00\r\nEvent All 5:00 6:00\r\n"},
      {"a marker at the start of a line", "Event All 1:00 2:00\r\n\x1a" "Event All 3:00\r\n"},
      {"a line over 254 characters", "Event All 1:00 2:00 " + std::string(300, 'B') + "\n"},
      {"a line of many segments, events read from its pieces",
       LongLine(40 * 254 + 17, {0, 15, 16, 17, 33, 40}) + "\r\nEvent Tue 1:00 2:00\r\n"},
      {"a line of many segments at the end of the file", LongLine(33 * 254, {32})},
      {"a marker in a line of many segments",
       LongLine(20 * 254, {0, 18}).replace(3000, 1, "\x1a") + "\nEvent All 1:00\n"},
      {"empty lines and NUL bytes", std::string("\n\n\0\0\nEvent All 1:00 2:00\n", 24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = Described(ReadEventFileText(c.bytes));
    // Without this, a case from which nothing is read would pass by comparing two empty texts.
    ASSERT_NE(whole, "");
    // Pieces of 1 part every CR from its LF, 253 makes the cuts drift against the 254-character
    // segments, and 65536 takes each case in one piece.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{253},
                                    std::size_t{4096}, std::size_t{65536}})
      EXPECT_EQ(Fed(c.bytes, piece), whole) << "pieces of " << piece;
  }
}

TEST(ReportFeed, WhatIsHeldBetweenPiecesStaysBounded) {
  EventFileFeed feed;
  std::vector<EventFileLine> lines;
  const std::string piece(65536, 'x');
  // Feeds 4 MiB without a single line end, so a feed that kept the unfinished line would grow by
  // 64 KiB a round and fail at once.
  for (int i = 0; i < 64; ++i) {
    FeedBytes(feed, piece, lines);
    EXPECT_LT(feed.window.size(), kLineSegment);
  }
  FinishFeed(feed, lines);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace skedwiz
