// The notes shown right after an answer: where the answer counts otherwise
// than it reads, or where the mailer will skip or misread what it puts in the
// line. Each note begins "Note: " and fits 80 columns; an answer read as meant
// gets none. Pure: answers in, notes out.
//
// The mailer's rules are its reader's (mailer/event_reader.h), not worked out
// again here: the day names and how they are matched, a time as C's "%d:%d"
// reads it (0:00 to 24:00, the minutes rolling over into the hours), the
// blanks that end a field, the three characters of an extension, the longest
// wait and how a level is kept. Where the two readers differ, the reader's
// record of rules that MailerRules names says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mailer/event_reader.h"

namespace skedwiz {

using Notes = std::vector<std::string>;

// What the wizard writes and notes where the mailer's two readers differ: the
// cost limit of slot 3 for a yes and a no to long-distance calls, and the
// reader whose rules the notes follow (its longest wait, how it keeps a
// level). The classic reader's by default; the later reader (XE) refuses L>0
// and L=0 and reads Li>0 and Li=0 as the classic reads those.
struct MailerRules {
  std::string_view long_distance_yes = "L>0";
  std::string_view long_distance_no = "L=0";
  const ReaderRules* reader = &kClassicReader;
};
inline constexpr MailerRules kClassicRules{};
inline constexpr MailerRules kXeRules{"Li>0", "Li=0", &kXeReader};

// A yes/no question, by what an answer other than y, Y, n, N or nothing does.
enum class YesNoQuestion : std::uint8_t {
  kFlag,        // counts as no
  kForceCall,   // only n means no: everything else counts as yes
  kWrite,       // counts as no, and nothing is written
  kAddAnother,  // counts as no, and the run ends
};
Notes YesNoNotes(YesNoQuestion question, std::string_view answer);

Notes DaysNotes(std::string_view days);
// Why a days answer with a comma is not taken: the mailer joins days with '|'.
inline constexpr std::string_view kDaysCommaReason =
    "Note: join the days with |, as in Tue|Thu, not with a comma.";
Notes StartTimeNotes(std::string_view start);
// The end is judged against the start answered before it.
Notes EndTimeNotes(std::string_view start, std::string_view end);
Notes WaitNotes(std::int16_t wait, const MailerRules& rules = kClassicRules);
// Of the tries answer only the first number, the failed connects, can make the
// mailer skip the event: the second is any number.
Notes AttemptsNotes(std::int16_t connects);
Notes TagCountNotes(std::int16_t count);
Notes LevelNotes(int tag_number, std::int16_t level, const MailerRules& rules = kClassicRules);
// `extension` as it goes into the line (upper-cased); `last` when no tag
// follows, so that the line ends right after it.
Notes ExtensionNotes(int tag_number, std::string_view extension, bool last);

// A text named in a note (an answer, a path): its whole characters as they
// are, every other byte (a control byte, a byte of no whole character, as of
// an extension the mailer cut inside a character) as \xHH, so that nothing
// reaches the terminal raw or broken.
std::string ShownCharacters(std::string_view text);
// The text cut to at most `room` characters, "..." standing for those left
// out: at its end, or at its front (where the last part is what matters, as
// in a path). Cuts fall between whole characters.
std::string CutAtEnd(std::string_view text, std::size_t room);
std::string CutAtFront(std::string_view text, std::size_t room);

}  // namespace skedwiz
