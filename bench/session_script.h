// The answers the benchmark types: one complete event down the calling branch
// (28 rows of questions, so the prompt window scrolls) with four errorlevels,
// the fourth with its extension.
#pragma once

#include <string>
#include <vector>

namespace skedwiz::bench {

// The answers of one event in question order, up to the extension of the last tag.
std::vector<std::string> EventAnswers();

// Every key of a session, in order, one byte each: the folder answer, one event,
// yes to writing it and no to another. `enter` is the byte the Enter key sends.
std::string SessionKeys(const std::string& folder_answer, char enter);

// The standard input of a scripted run that adds `events` events, each written.
std::string PipedScript(const std::string& folder_answer, int events);

}  // namespace skedwiz::bench
