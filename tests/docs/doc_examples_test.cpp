// Every example of the README and the manual page, run and compared with what
// the document shows: commands and their output, the files they read, the
// screen, the shell loop that runs the mailer, and the batch file's logic. A
// stale example fails here with a diff.
//
// With SKEDWIZ_UPDATE_DOC_EXAMPLES set, the examples whose text comes from the
// program (sessions, outputs, screens) are written back into the documents
// instead (tools/update-doc-examples).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "docs/documents.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::Document;
using testing::DocumentExample;
using testing::DocumentFormat;
using testing::LineDiff;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::TextLines;
using testing::WriteFileBytes;

constexpr const char* kSourceFolder = SKEDWIZ_SOURCE_DIR;
constexpr const char* kReadme = "README.md";
constexpr const char* kManualPage = "docs/skedwiz.1";
// The documents speak of the operator's mailer folder; the examples run in a
// folder of their own that holds it.
constexpr std::string_view kMailerRoot = "/bbs/";
constexpr const char* kCommandEnd = "@@@ end of command @@@";

bool Updating() {
  return std::getenv("SKEDWIZ_UPDATE_DOC_EXAMPLES") != nullptr;
}

std::string Where(const Document& document, const DocumentExample& example) {
  return document.path + ":" + std::to_string(example.marker_line) + " (" + example.kind + " " +
         example.arguments + ")";
}

std::string ReplacedAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> WithoutTrailingBlanks(std::vector<std::string> lines) {
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// The folder an example runs in: the program as `skedwiz` on the PATH and as
// build/skedwiz (as a clone has it after `make run`), and the operator's
// mailer folder /bbs/mailer/ under bbs/. The examples of one document run in
// one folder, in the document's order, as a reader would try them.
class ExampleFolder {
 public:
  ExampleFolder() {
    const ProgramRun made =
        testing::RunShell(path(), "mkdir -p bin build bbs/mailer && ln -s '" SKEDWIZ_PROGRAM
                                  "' bin/skedwiz && ln -s '" SKEDWIZ_PROGRAM "' build/skedwiz");
    EXPECT_EQ(made.exit_status, 0) << made.error;
  }
  const std::string& path() const { return folder_.path(); }
  std::string Inside(const std::string& text) const {
    return ReplacedAll(text, kMailerRoot, path() + "/bbs/");
  }
  std::string Outside(const std::string& text) const {
    return ReplacedAll(text, path() + "/bbs/", kMailerRoot);
  }
  // The commands one after another in one shell, each one's standard output and
  // error together, as a terminal shows them; the status of each is $? for the
  // next.
  std::vector<std::vector<std::string>> Run(const std::vector<std::string>& commands) const {
    std::string script = "exec 2>&1\nexport PATH=\"$PWD/bin:$PATH\"\n";
    for (const std::string& command : commands)
      script += Inside(command) + "\nstatus=$?; echo; echo '" + kCommandEnd + "'; (exit $status)\n";
    const ProgramRun run = testing::RunShell(path(), script);
    std::vector<std::vector<std::string>> outputs(1);
    for (const std::string& line : TextLines(Outside(run.output))) {
      if (line != kCommandEnd) {
        outputs.back().push_back(line);
        continue;
      }
      // The echo before the mark ends an unfinished last line, or adds an empty one.
      if (!outputs.back().empty() && outputs.back().back().empty()) outputs.back().pop_back();
      outputs.emplace_back();
    }
    outputs.resize(commands.size());
    return outputs;
  }
  void Write(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    WriteFileBytes(path() + "/" + name, text);
  }

 private:
  TempFolder folder_{"skedwiz-doc"};
};

// `$ command` lines, each followed by what it prints.
std::vector<std::string> Session(const ExampleFolder& folder, const DocumentExample& example) {
  std::vector<std::string> commands;
  for (const std::string& line : example.lines)
    if (line.starts_with("$ ")) commands.push_back(line.substr(2));
  const std::vector<std::vector<std::string>> outputs = folder.Run(commands);
  std::vector<std::string> got;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    got.push_back("$ " + commands[i]);
    got.insert(got.end(), outputs[i].begin(), outputs[i].end());
  }
  return got;
}

// What the marker's command prints.
std::vector<std::string> Output(const ExampleFolder& folder, const DocumentExample& example) {
  return folder.Run({example.arguments}).at(0);
}

std::vector<std::string> ScreenRows(const testing::VtermOracle& screen) {
  const std::string rule = "+" + std::string(testing::kTerminalColumns, '-') + "+";
  std::vector<std::string> rows = {rule};
  for (int row = 1; row <= screen.rows(); ++row) rows.push_back("|" + screen.Row(row) + "|");
  rows.push_back(rule);
  return rows;
}

// The marker's answers typed into the program on an 80x25 terminal: the screen
// it shows once it waits after the last of them. The screen is read until it
// shows the document's (or until the deadline: then it is what differs); when
// refreshing, until the program waits at a question and draws nothing more.
std::vector<std::string> Screen(const ExampleFolder& folder, const DocumentExample& example) {
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  testing::StartInTerminal(program, folder.path());
  for (const std::string& answer : Words(example.arguments))
    program.pty.Type(folder.Inside(answer) + "\r");
  if (Updating()) {
    testing::WaitForCursorAfter(program, "? ");
    testing::ReadUntilQuiet(program, 500);
    testing::Pump(program, 0);
    return ScreenRows(program.watch.oracle());
  }
  const std::vector<std::string> expected = WithoutTrailingBlanks(example.lines);
  const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
  std::vector<std::string> shown = ScreenRows(program.watch.oracle());
  while (WithoutTrailingBlanks(shown) != expected && program.pid > 0 &&
         testing::MillisecondsUntil(deadline) > 0) {
    testing::Pump(program, 50);
    shown = ScreenRows(program.watch.oracle());
  }
  return shown;
}

// Each line of the block stands among the lines the marker's command prints,
// in the block's order (what the document shows is a part of a long output).
void ExpectExcerpt(const ExampleFolder& folder, const Document& document,
                   const DocumentExample& example) {
  const std::vector<std::string> got = folder.Run({example.arguments}).at(0);
  auto next = got.begin();
  for (const std::string& line : WithoutTrailingBlanks(example.lines)) {
    const auto found = std::find(next, got.end(), line);
    if (found == got.end()) {
      std::string all;
      for (const std::string& printed : got) all += "  " + printed + "\n";
      ADD_FAILURE() << Where(document, example) << ": not printed (in this order):\n  " << line
                    << "\nThe command printed:\n"
                    << all;
      return;
    }
    next = found + 1;
  }
}

// Each line is a command that must succeed.
void ExpectCommandsSucceed(const ExampleFolder& folder, const Document& document,
                           const DocumentExample& example) {
  for (const std::string& command : example.lines) {
    const std::vector<std::string> output = folder.Run({command + " || echo \"status $?\""}).at(0);
    for (const std::string& line : output)
      EXPECT_FALSE(line.starts_with("status ")) << Where(document, example) << ": " << command;
  }
}

// Commands of the build: each `make TARGET` names a target of the Makefile,
// and each file name with a version names this one.
void ExpectBuildCommandsCurrent(const Document& document, const DocumentExample& example) {
  const std::string makefile = "\n" + ReadFileBytes(std::string(kSourceFolder) + "/Makefile");
  const std::regex make_target(R"(^make ([a-z-]+))");
  const std::regex versioned(R"(skedwiz[_-]([0-9]+\.[0-9]+\.[0-9]+)[_-])");
  for (const std::string& line : example.lines) {
    std::smatch match;
    if (std::regex_search(line, match, make_target)) {
      const std::string target = match[1];
      EXPECT_TRUE(makefile.find("\n" + target + ":") != std::string::npos)
          << Where(document, example) << ": no target " << target << " in the Makefile";
    }
    for (auto it = std::sregex_iterator(line.begin(), line.end(), versioned);
         it != std::sregex_iterator(); ++it)
      EXPECT_EQ((*it)[1].str(), SKEDWIZ_VERSION) << Where(document, example) << ": " << line;
  }
}

using Produce = std::vector<std::string> (*)(const ExampleFolder&, const DocumentExample&);

// The kinds of example whose block is what the program gives.
Produce ProducerOf(const std::string& kind) {
  if (kind == "session") return Session;
  if (kind == "output") return Output;
  if (kind == "screen") return Screen;
  return nullptr;
}

// The examples that the program does not print: files the later ones read, and
// commands that must work.
void TakeExample(const ExampleFolder& folder, const Document& document,
                 const DocumentExample& example) {
  if (example.kind == "file" || example.kind == "batch") {
    folder.Write(example.arguments, example.lines);
  } else if (example.kind == "script") {
    folder.Write(example.arguments, example.lines);
    chmod((folder.path() + "/" + example.arguments).c_str(), 0755);
  } else if (example.kind == "excerpt") {
    ExpectExcerpt(folder, document, example);
  } else if (example.kind == "commands") {
    ExpectCommandsSucceed(folder, document, example);
  } else if (example.kind == "build") {
    ExpectBuildCommandsCurrent(document, example);
  } else {
    ADD_FAILURE() << Where(document, example) << ": no such kind of example";
  }
}

// Runs the examples of the document in its order; a block whose text the
// program gives is compared with it (or, refreshing, written back).
void RunExamples(Document& document) {
  ExampleFolder folder;
  std::vector<std::pair<DocumentExample, std::vector<std::string>>> refreshed;
  for (const DocumentExample& example : document.examples) {
    const Produce produce = ProducerOf(example.kind);
    if (produce == nullptr) {
      TakeExample(folder, document, example);
      continue;
    }
    const std::vector<std::string> got = produce(folder, example);
    const std::string diff =
        LineDiff(WithoutTrailingBlanks(example.lines), WithoutTrailingBlanks(got));
    if (diff.empty()) continue;
    if (Updating()) {
      refreshed.emplace_back(example, got);
    } else {
      ADD_FAILURE() << Where(document, example)
                    << ": the document (-) and the program (+) differ:\n"
                    << diff;
    }
  }
  // From the last block up, so the lines of the blocks above stay where they are.
  for (auto it = refreshed.rbegin(); it != refreshed.rend(); ++it)
    testing::ReplaceBlock(document, it->first, it->second);
  if (!refreshed.empty()) testing::WriteDocument(kSourceFolder, document);
}

Document Readme() {
  return testing::ReadDocument(kSourceFolder, kReadme, DocumentFormat::kMarkdown);
}
Document ManualPage() {
  return testing::ReadDocument(kSourceFolder, kManualPage, DocumentFormat::kRoff);
}

TEST(DocumentExamples, EveryBlockIsAMarkedExample) {
  for (const Document& document : {Readme(), ManualPage()}) {
    SCOPED_TRACE(document.path);
    EXPECT_FALSE(document.examples.empty());
    std::string faults;
    for (const std::string& fault : document.faults) faults += "  line " + fault + "\n";
    EXPECT_EQ(faults, "");
  }
}

TEST(DocumentExamples, ReadmeAsTheProgramRunsIt) {
  Document document = Readme();
  RunExamples(document);
}

TEST(DocumentExamples, ManualPageAsTheProgramRunsIt) {
  Document document = ManualPage();
  RunExamples(document);
}

// --- The README's shell loop and DOS batch file that run the mailer ---

const DocumentExample& ExampleNamed(const Document& document, const std::string& kind,
                                    const std::string& name) {
  for (const DocumentExample& example : document.examples)
    if (example.kind == kind && example.arguments == name) return example;
  static const DocumentExample none;
  ADD_FAILURE() << document.path << " has no " << kind << " example " << name;
  return none;
}

// The folder of the shell loop, with stand-ins for the mailer (which ends with
// the levels of `levels`, one per start) and for what the loop runs; each
// stand-in notes its start in `calls`.
class ShellLoop {
 public:
  explicit ShellLoop(const DocumentExample& script) {
    folder_.Write("runmail.sh", script.lines);
    const std::string noted = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$CALLS\"\n";
    folder_.Write("bin/binkley",
                  {"#!/bin/sh", "echo binkley >> \"$CALLS\"", "level=$(head -n 1 \"$LEVELS\")",
                   "sed -i 1d \"$LEVELS\"", "exit \"${level:-0}\""});
    for (const char* program : {"maint", "toss", "tick"})
      WriteFileBytes(folder_.path() + "/bin/" + program, noted);
    testing::RunShell(folder_.path(), "chmod +x bin/*");
  }
  // The programs started, in order, when the mailer ends with `levels`.
  std::vector<std::string> Calls(const std::vector<int>& levels) const {
    std::string listed;
    for (const int level : levels) listed += std::to_string(level) + "\n";
    WriteFileBytes(folder_.path() + "/levels", listed);
    WriteFileBytes(folder_.path() + "/calls", "");
    const ProgramRun run = testing::RunShell(
        folder_.path(),
        "CALLS=$PWD/calls LEVELS=$PWD/levels PATH=$PWD/bin:$PATH timeout 60 sh runmail.sh");
    EXPECT_EQ(run.exit_status, 0) << run.output << run.error;
    return TextLines(ReadFileBytes(folder_.path() + "/calls"));
  }

 private:
  ExampleFolder folder_;
};

TEST(DocumentExamples, ShellLoopActsOnEachLevelAndStartsTheMailerAgain) {
  const Document document = Readme();
  const ShellLoop loop(ExampleNamed(document, "script", "runmail.sh"));
  const struct {
    std::vector<int> levels;
    std::vector<std::string> calls;
  } cases[] = {
      {{50, 60, 70, 80, 0},
       {"binkley", "maint", "binkley", "toss mail", "binkley", "toss compressed", "binkley",
        "tick toss", "binkley"}},
      // The operator ended the mailer at once.
      {{0}, {"binkley"}},
      // A level no event sets (the mailer failed) ends the loop too.
      {{60, 1}, {"binkley", "toss mail", "binkley"}},
      {{255}, {"binkley"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.levels));
    EXPECT_EQ(loop.Calls(row.levels), row.calls);
  }
}

// What a DOS batch file does after the mailer ended with `level`: the label its
// `if errorlevel` tests lead to (each holds for that level and every one above
// it, so the first that holds wins), and the line under that label.
struct BatchFile {
  std::vector<std::pair<int, std::string>> tests;          // level, label, in file order
  std::map<std::string, std::vector<std::string>> labels;  // the lines under each
  std::string fallthrough;                                 // where no test holds

  std::string ActionFor(int level) const {
    std::string label = fallthrough;
    for (const auto& [at_least, target] : tests) {
      if (level >= at_least) {
        label = target;
        break;
      }
    }
    const auto found = labels.find(label);
    if (found == labels.end() || found->second.empty()) return "";
    return found->second.front();
  }
};

BatchFile ReadBatchFile(const std::vector<std::string>& lines) {
  BatchFile batch;
  const std::regex test(R"(^if errorlevel ([0-9]+) goto ([a-z]+)$)", std::regex::icase);
  const std::regex go(R"(^goto ([a-z]+)$)", std::regex::icase);
  std::string label;
  for (const std::string& line : lines) {
    std::smatch match;
    if (line.starts_with(":")) {
      label = line.substr(1);
      batch.labels[label];
    } else if (std::regex_match(line, match, test)) {
      batch.tests.emplace_back(std::stoi(match[1]), match[2]);
    } else if (std::regex_match(line, match, go) && batch.fallthrough.empty() && label == "start") {
      batch.fallthrough = match[1];
    } else if (!label.empty()) {
      batch.labels[label].push_back(line);
    }
  }
  return batch;
}

TEST(DocumentExamples, BatchFileTestsTheLevelsFromTheHighestDownAsTheShellLoopActs) {
  const Document document = Readme();
  const BatchFile batch = ReadBatchFile(ExampleNamed(document, "batch", "runmail.bat").lines);
  ASSERT_FALSE(batch.tests.empty());
  for (std::size_t i = 1; i < batch.tests.size(); ++i)
    EXPECT_GT(batch.tests[i - 1].first, batch.tests[i].first)
        << "if errorlevel " << batch.tests[i].first << " comes after a lower level";
  for (const auto& [level, label] : batch.tests)
    EXPECT_TRUE(batch.labels.contains(label)) << "no label :" << label;
  for (const auto& [label, lines] : batch.labels) {
    if (label == "start" || label == "end") continue;
    ASSERT_FALSE(lines.empty()) << ":" << label;
    EXPECT_EQ(lines.back(), "goto start") << ":" << label << " does not start the mailer again";
  }

  // The batch file and the shell loop do the same for every level an event sets,
  // and for the levels of a mailer that was ended.
  const ShellLoop loop(ExampleNamed(document, "script", "runmail.sh"));
  for (const int level : {0, 50, 60, 70, 80, 99, 255}) {
    SCOPED_TRACE(level);
    const std::vector<std::string> calls = loop.Calls({level, 0});
    const std::string shell_action = calls.size() > 2 ? calls[1] : "";
    const std::string batch_action = batch.ActionFor(level);
    EXPECT_EQ(batch_action == "binkley" ? "" : batch_action, shell_action);
  }
}

}  // namespace
}  // namespace skedwiz
