// The composer of the errorlevel tags field: the errorlevels with which the
// event ends, numbered E1, E2, ..., with a trigger extension from E4 on.
#pragma once

#include <optional>
#include <string>

#include "questionnaire/answer_notes.h"

namespace skedwiz {

// Explains the tags, asks how many there are and then the level (and from the
// fourth tag on the extension) of each. Returns the tag items, each preceded by
// one blank; a count of zero or less gives the empty field. Nothing when the
// operator goes back from one of the questions.
// The levels' notes follow `rules`.
std::optional<std::string> AskErrorlevelTags(const MailerRules& rules = kClassicRules);

}  // namespace skedwiz
