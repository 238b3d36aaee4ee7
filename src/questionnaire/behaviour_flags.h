// The composer of the behaviour flags field: how the mailer behaves while the
// event runs (calling out, waits and attempt limits, receive-only, file
// requests, human callers, forced events).
#pragma once

#include <optional>
#include <string>

#include "questionnaire/answer_notes.h"

namespace skedwiz {

// Asks the behaviour questions in the prompt window and returns the twelve flag
// slots joined by single blanks; empty slots leave their blanks in place.
// Nothing when the operator goes back from one of the questions.
// The cost limit and the wait's notes follow `rules`.
std::optional<std::string> AskBehaviourFlags(const MailerRules& rules = kClassicRules);

}  // namespace skedwiz
