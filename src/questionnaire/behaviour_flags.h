// The composer of the behaviour flags field: how the mailer behaves while the
// event runs (calling out, waits and attempt limits, receive-only, file
// requests, human callers, forced events).
#pragma once

#include <optional>
#include <string>

namespace skedwiz {

// Asks the behaviour questions in the prompt window and returns the twelve flag
// slots joined by single blanks; empty slots leave their blanks in place.
// Nothing when the operator goes back from one of the questions.
std::optional<std::string> AskBehaviourFlags();

}  // namespace skedwiz
