// The keyboard going away (a terminal hung up) while an answer is half typed:
// the answer was never confirmed with Enter, so it is not taken; the run ends
// as the end of input ends it. Lines of redirected text are another matter: a
// last line without its newline still counts.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/drawn_console.h"

namespace skedwiz {
namespace {

using testing::DrawnConsole;
using testing::StartPromptWindow;

TEST(KeyboardEnd, AHalfTypedAnswerIsNotTakenWhenTheKeyboardEnds) {
  for (const std::string keys : {"y", "Mon|Tue", "ab\x7f", "\xc3\xa9"}) {
    SCOPED_TRACE(keys);
    DrawnConsole console(25, 80, keys);
    StartPromptWindow(console);
    try {
      const std::string answer = AskText(console, "Should I write it", QuestionMark::kShown);
      ADD_FAILURE() << "taken without Enter: " << answer;
    } catch (const Interruption& interruption) {
      EXPECT_EQ(interruption.cause, Interruption::Cause::kEndOfInput);
    }
  }
}

TEST(KeyboardEnd, AnAnswerEndedWithEnterIsTakenBeforeTheEnd) {
  DrawnConsole console(25, 80, "y\r");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "Should I write it", QuestionMark::kShown), "y");
}

}  // namespace
}  // namespace skedwiz
