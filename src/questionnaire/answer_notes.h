// The notes shown right after an answer: where the answer counts otherwise
// than it reads, or where the mailer will skip or misread what it puts in the
// line. Each note begins "Note: " and fits 80 columns; an answer read as meant
// gets none. Pure: answers in, notes out.
//
// The mailer's rules used here are those of its classic reader: the days are
// day names joined by '|' up to the first blank, a time is hours:minutes as C's
// "%d:%d" reads it (0:00 to 24:00, the minutes rolling over into the hours), a
// field ends at a blank, an extension is the three characters after its comma.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skedwiz {

using Notes = std::vector<std::string>;

// A yes/no question, by what an answer other than y, Y, n, N or nothing does.
enum class YesNoQuestion : std::uint8_t {
  kFlag,        // counts as no
  kForceCall,   // only n means no: everything else counts as yes
  kWrite,       // counts as no, and nothing is written
  kAddAnother,  // counts as no, and the run ends
};
Notes YesNoNotes(YesNoQuestion question, std::string_view answer);

Notes DaysNotes(std::string_view days);
Notes StartTimeNotes(std::string_view start);
// The end is judged against the start answered before it.
Notes EndTimeNotes(std::string_view start, std::string_view end);
Notes WaitNotes(std::int16_t wait);
Notes AttemptsNotes(std::int16_t connects, std::int16_t attempts);
Notes TagCountNotes(std::int16_t count);
Notes LevelNotes(int tag_number, std::int16_t level);
// `extension` as it goes into the line (upper-cased); `last` when no tag
// follows, so that the line ends right after it.
Notes ExtensionNotes(int tag_number, std::string_view extension, bool last);

}  // namespace skedwiz
