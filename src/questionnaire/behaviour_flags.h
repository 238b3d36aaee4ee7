// The composer of the behaviour flags field: how the mailer behaves while the
// event runs (calling out, waits and attempt limits, receive-only, file
// requests, human callers, forced events).
#pragma once

#include <string>

#include "mailer/event_reader.h"
#include "questionnaire/answer_notes.h"

namespace skedwiz {

struct Console;
struct EventAnswers;

// Asks the behaviour questions in the prompt window and returns the twelve flag
// slots joined by single blanks; empty slots leave their blanks in place.
// The cost limit and the wait's notes follow the mailer's rules.
std::string AskBehaviourFlags(Console& console, MailerKind mailer = MailerKind::kClassic);

// The field from an event's answers: each answered question fills its slot as
// its row in the question table says.
std::string ComposeBehaviourFlags(const EventAnswers& answers, const MailerRules& rules);

}  // namespace skedwiz
