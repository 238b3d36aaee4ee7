// The composer of the errorlevel tags field: the errorlevels with which the
// event ends, numbered E1, E2, ..., with a trigger extension from E4 on.
#pragma once

#include <string>

#include "mailer/event_reader.h"

namespace skedwiz {

struct Console;
struct EventAnswers;

// Explains the tags, asks how many there are and then the level (and from the
// fourth tag on the extension) of each. Returns the tag items, each preceded by
// one blank; a count of zero or less gives the empty field. The levels' notes
// follow the mailer's rules.
std::string AskErrorlevelTags(Console& console, MailerKind mailer = MailerKind::kClassic);

// The field from an event's answers.
std::string ComposeErrorlevelTags(const EventAnswers& answers);

// The page's explanation, above the count question.
void PrintErrorlevelHelp(Console& console);

}  // namespace skedwiz
