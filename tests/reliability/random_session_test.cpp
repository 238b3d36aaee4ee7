// Whole runs fed generated answers: plausible ones mixed with garbage (control
// bytes, escape sequences, bytes above 0x7F, Ctrl+C, Ctrl+Z, overlong lines).
// Whatever comes, the program ends by itself with one of its own exit statuses,
// the event file holds only whole event lines, and no typed control byte ever
// reaches the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/characters.h"
#include "questionnaire/question_table.h"
#include "reliability/sweep.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using reliability::Note;
using testing::FileExists;
using testing::ProgramOptions;
using testing::ReadFileBytes;
using testing::Shown;
using testing::TempFolder;

constexpr int kSessions = 300;

const std::vector<std::string> kPlausible = {
    "y",      "Y",      "n",     "",         "0",       "1",   "4",   "60",
    "2,10",   "3 , 7",  "12:00", "Mon",      "Tue|Thu", "All", "tic", "40000",
    "-32768", "&HFFFF", "2.5",   "\"a, b\"", "a,b",     "1E2", " y "};

std::string Garbage(std::mt19937& random) {
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string line;
  for (int i = length(random); i > 0; --i) {
    char c = static_cast<char>(byte(random));
    // Ctrl+C ends the run at once: rare, so most sessions get further.
    if (c == '\x03' && byte(random) > 8) c = 'x';
    if (c == '\n' || c == '\r') c = ' ';
    line += c;
  }
  return line;
}

std::string Line(std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 19);
  switch (kind(random)) {
    case 0:
      return Garbage(random);
    case 1:
      return "\x1b[A\x1b[1;5C\x1bOP" + kPlausible[random() % kPlausible.size()];
    case 2:
      return std::string(300, 'x');
    case 3:
      return "ab\x7f\x7f\x15\x08y";
    default:
      return kPlausible[random() % kPlausible.size()];
  }
}

// The questions of the table and the two of the end of an event: a session of
// fewer lines ends before any line could be written.
const int kQuestionsOfAnEvent = static_cast<int>(kQuestionTable.size()) + 2;

// One session in ten begins with a whole scripted event answered as meant, so
// that many sessions reach a written line however many questions an event has.
constexpr int kScriptedEvery = 10;

std::string Session(int seed, const std::string& folder_answer) {
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  std::string input = folder_answer + "\n";
  if (seed % kScriptedEvery == 0)
    input += testing::Typed(testing::EventQuestions({testing::CallingEvent(), true, true}));
  const int lines =
      kQuestionsOfAnEvent + 1 + static_cast<int>(random() % (6 * kQuestionsOfAnEvent + 6));
  for (int i = 0; i < lines; ++i) input += Line(random) + (random() % 10 == 0 ? "\r\n" : "\n");
  return input;
}

// Printable characters only: ASCII, or valid UTF-8 that is no C1 control (an
// answer in a UTF-8 locale holds such characters as they were given).
bool IsPrintableText(std::string_view text) {
  while (!text.empty()) {
    const Utf8Character first = FirstCharacter(text);
    if (!first.valid || first.character < 0x20 || first.character == 0x7F ||
        (first.character >= 0x80 && first.character < 0xA0))
      return false;
    text.remove_prefix(first.length);
  }
  return true;
}

// Only whole lines that each begin with "Event " and hold printable characters.
std::string CheckEventLines(const std::string& file) {
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    if (end == std::string::npos) return "a line without its line end at " + std::to_string(start);
    const std::string line = file.substr(start, end - start);
    if (line.rfind("Event ", 0) != 0) return "a line not an event line: " + Shown(line);
    if (!IsPrintableText(line)) return "a control byte in " + Shown(line);
    start = end + 2;
  }
  return "";
}

struct SessionResult {
  std::string problems;
  bool wrote = false;
};

SessionResult RunSession(int seed) {
  TempFolder folder;
  const std::string input = Session(seed, folder.Answer());
  const testing::ProgramRun run = testing::RunToEnd(ProgramOptions{folder.path(), {}, {}}, input);
  if (!run.ended) return {"the program did not end"};
  std::string problems;
  if (run.exit_status != 0 && run.exit_status != 1 && run.exit_status != 130)
    Note(problems, reliability::ExitStatusNote(run));
  std::string_view rest = run.output;
  for (std::size_t end; !rest.empty(); rest.remove_prefix(std::min(end + 1, rest.size()))) {
    end = rest.find('\n');
    if (!IsPrintableText(rest.substr(0, end))) {
      Note(problems, "a control byte in the transcript");
      break;
    }
  }
  const std::string path = folder.EventFilePath();
  // A run that wrote no line leaves no file of its own behind.
  if (!FileExists(path)) return {problems};
  const std::string file = ReadFileBytes(path);
  const std::string lines = CheckEventLines(file);
  if (!lines.empty()) Note(problems, lines);
  return {problems, !file.empty()};
}

TEST(RandomSessions, EndByThemselvesAndLeaveOnlyWholeEventLines) {
  std::vector<int> seeds;
  for (int seed = 1; seed <= kSessions; ++seed) seeds.push_back(seed);
  std::vector<char> wrote(seeds.size());  // not vector<bool>: set from several threads
  const std::vector<std::string> problems = reliability::RunSweep(seeds, [&](const int& seed) {
    const SessionResult result = RunSession(seed);
    wrote[static_cast<std::size_t>(&seed - seeds.data())] = result.wrote;
    return result.problems;
  });
  int sessions_that_wrote = 0;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    EXPECT_TRUE(problems[i].empty()) << "session of seed " << seeds[i] << ": " << problems[i];
    sessions_that_wrote += wrote[i] != 0 ? 1 : 0;
  }
  // The sweep means something only when many sessions got as far as a line.
  EXPECT_GE(sessions_that_wrote, kSessions / kScriptedEvery);
}

}  // namespace
}  // namespace skedwiz
