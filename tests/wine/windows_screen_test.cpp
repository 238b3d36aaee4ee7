// The Windows program's whole screen under Wine, row by row, against the
// Linux program's: both in tmux panes of one size, given the same keys, and
// compared at every step of a session once the Linux program has shown it.
// Every row must be equal (the panes' rows come without trailing blanks), and
// so must the cursor.
//
// Both programs run in a folder of their own and answer the folder question
// with a path relative to it, so what they show is the same text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

constexpr char kKeyWait[] = "Hit any key to return to system";
constexpr auto kStepDeadline = std::chrono::seconds(60);
constexpr std::size_t kScreenWidth = 80;

struct Shown {
  std::vector<std::string> rows;
  int cursor_row = 0;
  int cursor_column = 0;
  bool operator==(const Shown&) const = default;
};

// The line on standard error after a failure ends with the system's own words
// for it, which are each system's: they are left out of the comparison.
std::string WithoutSystemWords(const std::string& row) {
  if (!row.starts_with("skedwiz: ")) return row;
  const std::size_t last = row.rfind(": ");
  return last > std::string("skedwiz:").size() ? row.substr(0, last) : row;
}

Shown ShownIn(TmuxPane& pane) {
  Shown shown{pane.Rows(), pane.CursorRow(), pane.CursorColumn()};
  for (std::string& row : shown.rows) row = WithoutSystemWords(row);
  return shown;
}

std::string Picture(const Shown& shown) {
  std::string text = "cursor at row " + std::to_string(shown.cursor_row) + ", column " +
                     std::to_string(shown.cursor_column) + "\n";
  for (const std::string& row : shown.rows) text += "|" + row + "\n";
  return text;
}

// The end of a prompt, without its trailing blanks: what the row it ends on
// holds before the answer, wherever the prompt began.
std::string Tail(std::string_view prompt) {
  const std::string text = AsRow(prompt);
  constexpr std::size_t kTail = kScreenWidth - 1;
  return text.size() > kTail ? text.substr(text.size() - kTail) : text;
}

// One step of a session: keys sent to both programs, and what the Linux
// program shows once it has taken them: the cursor's row ends with `cursor_row_ends`
// (a question waiting for its answer, an answer being edited), or a row holds
// `anywhere`; with `ends` the program has ended.
struct Step {
  std::string what;
  std::string typed;               // text typed as it stands
  std::string pressed;             // then a key by its tmux name
  std::string pressed_under_wine;  // a key of the same effect, where Wine loses `pressed`
  std::string cursor_row_ends;
  std::string anywhere;
  bool ends = false;
  bool press_until_end = false;  // a key pressed until the program has ended
};

// The key pressed until a key wait ends the program. The terminal echoes the
// presses that come after the end, as many as the end took; the space bar is
// the key whose echo leaves every row as it was (the rows come without trailing
// blanks), moving only the cursor along its row.
constexpr char kKeyAfterTheEnd[] = "Space";

Step At(std::string what, std::string typed, std::string pressed, std::string cursor_row_ends,
        std::string anywhere = "") {
  Step step;
  step.what = std::move(what);
  step.typed = std::move(typed);
  step.pressed = std::move(pressed);
  step.cursor_row_ends = std::move(cursor_row_ends);
  step.anywhere = std::move(anywhere);
  return step;
}

// The program ends: with `last_answer` and Enter, or (none given) at a key
// pressed until it has ended.
Step AfterTheEnd(const std::string& last_answer) {
  Step step = At("after the end", last_answer, last_answer.empty() ? "" : "Enter", "");
  step.ends = true;
  step.press_until_end = last_answer.empty();
  return step;
}

// Waits for the prompt of `question`, answers it.
std::vector<Step> QuestionSteps(const std::vector<Question>& questions) {
  std::vector<Step> steps;
  for (std::size_t i = 0; i + 1 < questions.size(); ++i) {
    steps.push_back(At("at " + AsRow(questions[i + 1].prompt), questions[i].answer, "Enter",
                       Tail(questions[i + 1].prompt)));
  }
  return steps;
}

// The first question of a session, on the screen before any key.
Step AtTheFolderQuestion() {
  return At("at the folder question", "", "", Tail(prompt::kFolder));
}

// One event down a branch, from the folder question to the end: the folder
// answered with the program's own folder, the line written, no other event.
std::vector<Step> RoadOf(const EventScript& event) {
  const std::vector<Question> questions = SessionQuestions("", {{event, true, false}});
  std::vector<Step> steps = {AtTheFolderQuestion()};
  for (Step& step : QuestionSteps(questions)) steps.push_back(std::move(step));
  steps.push_back(AfterTheEnd(questions.back().answer));
  return steps;
}

// The calling branch with Backspace, Esc and a refused answer on the way: the
// days typed with a slip and mended, the start time typed over an erased
// one, the crash-mail question answered with two answers first.
std::vector<Step> CallingRoadWithMends() {
  const EventScript event = CallingEvent();
  const std::vector<Question> questions = SessionQuestions("", {{event, true, false}});
  const std::string days = AnswerTo(event, prompt::kDays);
  std::vector<Step> steps = {AtTheFolderQuestion()};
  for (Step& step : QuestionSteps(questions)) {
    if (step.cursor_row_ends == Tail(prompt::kStart)) {
      steps.push_back(
          At("after Backspace", days + "x", "BSpace", Tail(prompt::kDays) + " " + days));
      step.typed = "";
    }
    if (step.cursor_row_ends == Tail(prompt::kEnd)) {
      steps.push_back(At("an answer typed", "abc", "", Tail(prompt::kStart) + " abc"));
      // Wine's console keeps a lone Esc from the terminal to itself (it waits
      // for a sequence that never comes) and drops it: under Wine, Ctrl+U,
      // which erases the answer as Esc does, stands in for it.
      Step esc = At("after Esc", "", "Escape", Tail(prompt::kStart));
      esc.pressed_under_wine = "C-u";
      steps.push_back(std::move(esc));
    }
    const bool at_crash_mail = step.cursor_row_ends == Tail(prompt::kCrashMail);
    steps.push_back(std::move(step));
    if (at_crash_mail) {
      steps.push_back(At("after a refused answer", "y,n", "Enter", Tail(prompt::kCrashMail),
                         "Redo from start"));
    }
  }
  steps.push_back(AfterTheEnd(questions.back().answer));
  return steps;
}

// A folder that is not there: the failure report, its key wait, the end.
std::vector<Step> FailureRoad() {
  return {AtTheFolderQuestion(),
          At("at the failure report's key wait", "missing\\", "Enter", "", kKeyWait),
          AfterTheEnd("")};
}

// A window smaller than the screen: the plain form with the question, then
// Ctrl+C with the key wait in it, and the end.
std::vector<Step> TooSmallRoad() {
  return {At("the plain form at the folder question", "", "", Tail(prompt::kFolder),
             "SKEDWIZ needs a terminal of at least 80x24"),
          At("the plain form at the key wait after Ctrl+C", "", "C-c", "", kKeyWait),
          AfterTheEnd("")};
}

struct Session {
  std::string name;
  std::vector<Step> steps;
};

struct ScreenCase {
  Session session;
  int columns;
  int rows;
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
  return out << c.session.name << " in " << c.columns << "x" << c.rows;
}

class WindowsScreen : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    setup_ = FindWineSetup();
    if (const std::string why = WhyNoWindowsProgram(setup_); !why.empty()) GTEST_SKIP() << why;
    const ScreenCase& c = GetParam();
    linux_.emplace(c.columns, c.rows);
    windows_.emplace(c.columns, c.rows, WineCommand(*setup_));
    WaitForWineStart(*windows_, [&] { return ShowsAnything(*windows_); });
  }

  void Send(const Step& step) {
    const std::string& under_wine =
        step.pressed_under_wine.empty() ? step.pressed : step.pressed_under_wine;
    for (TmuxPane* pane : {&linux_->pane(), &windows_->pane()}) {
      if (!step.typed.empty()) pane->Type(step.typed);
      const std::string& key = pane == &linux_->pane() ? step.pressed : under_wine;
      if (!key.empty()) pane->Press(key);
    }
  }

  // The Linux program has taken the step's keys and shows what it expects.
  bool LinuxShowsStep(const Step& step, const Shown& before, const Shown& now) {
    if (step.ends) return std::filesystem::exists(linux_->path() + "/after");
    if (now == before && (!step.typed.empty() || !step.pressed.empty())) return false;
    if (!step.anywhere.empty()) {
      bool found = false;
      for (const std::string& row : now.rows)
        found = found || row.find(step.anywhere) != std::string::npos;
      if (!found) return false;
    }
    if (step.cursor_row_ends.empty()) return true;
    if (now.cursor_row < 1 || now.cursor_row > static_cast<int>(now.rows.size())) return false;
    return AsRow(now.rows[now.cursor_row - 1]).ends_with(step.cursor_row_ends);
  }

  // Sends the step's keys, waits for the Linux program to show the step, then
  // for the Windows program to show the same.
  void Take(const Step& step) {
    const Shown before = ShownIn(linux_->pane());
    Send(step);
    if (step.press_until_end) {
      ASSERT_NE(linux_->PressUntilEnd(kKeyAfterTheEnd), -1) << Picture(before);
    }
    const auto deadline = std::chrono::steady_clock::now() + kStepDeadline;
    Shown expected = ShownIn(linux_->pane());
    while (!LinuxShowsStep(step, before, expected)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the Linux program never showed the step\n"
          << Picture(expected);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      expected = ShownIn(linux_->pane());
    }
    if (step.ends) {
      if (step.press_until_end) {
        ASSERT_NE(windows_->PressUntilEnd(kKeyAfterTheEnd), -1)
            << Picture(ShownIn(windows_->pane()));
      }
      ASSERT_EQ(windows_->WaitForEnd(), linux_->WaitForEnd());
      expected = ShownIn(linux_->pane());
    }
    Shown got = ShownIn(windows_->pane());
    // Where the echoes of the presses after the end have taken the cursor
    // along its row is the terminal's doing, not the program's.
    if (step.press_until_end) expected.cursor_column = got.cursor_column = 0;
    while (got != expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      got = ShownIn(windows_->pane());
      if (step.press_until_end) got.cursor_column = 0;
    }
    const std::string pictures = "the Windows program " + windows_->State() + "; it shows\n" +
                                 Picture(got) + "the Linux program shows\n" + Picture(expected);
    ASSERT_EQ(got.rows, expected.rows) << pictures;
    ASSERT_EQ(got, expected) << pictures;
  }

  std::optional<WineSetup> setup_;
  std::optional<ProgramInPane> linux_;
  std::optional<ProgramInPane> windows_;
};

TEST_P(WindowsScreen, EqualsTheLinuxScreenAtEveryStep) {
  for (const Step& step : GetParam().session.steps) {
    SCOPED_TRACE(step.what);
    ASSERT_NO_FATAL_FAILURE(Take(step));
  }
}

std::vector<ScreenCase> Cases() {
  const std::vector<Session> sessions = {
      {"calling branch with mends", CallingRoadWithMends()},
      {"receive-only branch", RoadOf(ReceiveOnlyEvent())},
      {"failure report", FailureRoad()},
  };
  struct Size {
    int columns;
    int rows;
  };
  std::vector<ScreenCase> cases;
  for (const Size size : {Size{80, 25}, Size{80, 24}, Size{100, 30}})
    for (const Session& session : sessions) cases.push_back({session, size.columns, size.rows});
  cases.push_back({{"window too small", TooSmallRoad()}, 60, 20});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowsScreen, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return TestName(info.param.session.name) + "_" +
                                  std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace skedwiz::testing
