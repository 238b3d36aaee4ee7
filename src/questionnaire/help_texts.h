// The plain-words help that F1 shows at a question: what the answer makes the
// mailer do. Texts only; the question table names the topic of each question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mailer/event_reader.h"

namespace skedwiz {

// One topic for each question of the wizard.
enum class HelpTopic : std::uint8_t {
  kFolder,
  kDays,
  kStartTime,
  kEndTime,
  kCrashMail,
  kIgnoreCmFlag,
  kLongDistance,
  kWait,
  kAttempts,
  kDynamic,
  kForceCall,
  kReceiveOnly,
  kInboundRequests,
  kHumanCallers,
  kForced,
  kLevelCount,
  kLevel,      // E1 ... E9: `level` says which
  kExtension,  // the extension of E4 ... E9: `level` says which
  kWrite,
  kAddAnother,
};

// The help lines of a question, each at most 80 columns, for the mailer the
// run writes for. `level` is 1 ... 9 for kLevel, 4 ... 9 for kExtension, and
// 0 otherwise.
std::vector<std::string> HelpLines(HelpTopic topic, int level, MailerKind mailer);

// F1 at the write question: the event line read in plain words (its days and
// times, and what the mailer does during the event), each line at most 80
// columns. The findings of the notes are added by the caller.
std::vector<std::string> PlainReading(std::string_view line_text, MailerKind mailer);
// The same in at most `rows` lines where the errorlevels, told together in
// one sentence instead of a line each, make it fit: the days and times then
// stay in sight at the top of the prompt window.
std::vector<std::string> PlainReading(std::string_view line_text, MailerKind mailer,
                                      std::size_t rows);

}  // namespace skedwiz
