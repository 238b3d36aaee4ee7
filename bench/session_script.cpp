/*
 * Builds the same event in two forms: keys for a terminal, where the caller picks the Enter byte,
 * and lines for redirected input, which end in a newline. Both draw on one list of answers, so the
 * two kinds of run stay comparable.
 */
#include "session_script.h"

namespace skedwiz::bench {

std::vector<std::string> EventAnswers() {
  return {
      "Tue|Thu", "22:00", "23:30",  // days, start, end
      "y",       "y",     "y",     "60", "2,10", "y",
      "n",       "y",     "y",     "n",                  // behaviour, calling branch
      "4",       "50",    "60",    "70", "80",   "tic",  // four tags, one extension
  };
}

std::string SessionKeys(const std::string& folder_answer, char enter) {
  std::string keys = folder_answer + enter;
  for (const std::string& answer : EventAnswers()) keys += answer + enter;
  keys += std::string("y") + enter;  // write it
  keys += std::string("n") + enter;  // no other event
  return keys;
}

std::string PipedScript(const std::string& folder_answer, int events) {
  std::string event;
  for (const std::string& answer : EventAnswers()) event += answer + '\n';
  event += "y\n";
  std::string script = folder_answer + '\n';
  // The last line says whether another event follows: for 2 events the script holds the event, y,
  // the event, n.
  for (int i = 1; i <= events; ++i) script += event + (i == events ? "n\n" : "y\n");
  return script;
}

}  // namespace skedwiz::bench
