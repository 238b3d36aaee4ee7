// Characters in answers: in a UTF-8 locale every character of one column enters
// an answer and stands in one cell; redirected lines are taken exactly as they
// stand or refused whole; typed keys edit whole characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/drawn_console.h"

namespace skedwiz {
namespace {

using testing::DrawnConsole;
using testing::PromptWindowConsole;
using testing::StartPromptWindow;

// The characters are spelled as bytes, so what the tests send does not hang on the encoding of the
// source. The first two are taken as answers, the last two refused.
const std::string kEAcute = "\xc3\xa9";     // U+00E9, two bytes
const std::string kEuro = "\xe2\x82\xac";   // U+20AC, three bytes
const std::string kWide = "\xe4\xb8\xad";   // U+4E2D, two columns
const std::string kCombining = "\xcc\x81";  // U+0301, no column of its own

// Counts in whole characters: Repeat(kEAcute, 255) is 510 bytes, which tells a limit on characters
// from a limit on bytes. A count of 0 gives an empty string.
std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// The transcript of lines read as redirected input gives them.
class TextConsole {
 public:
  // The pipe has to exist before the console, which is given its write end; hence the late
  // emplace.
  TextConsole(const std::string& lines, CharacterSet characters) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    transcript_read_ = fds[0];
    transcript_write_ = fds[1];
    // Nothing reads the pipe until Transcript(), so it is widened to 1 MiB to hold all the output;
    // a write to a full pipe would block the test.
    fcntl(transcript_write_, F_SETPIPE_SZ, 1 << 20);
    console_.emplace(lines,
                     TerminalSetup{InputMode::kStream, OutputMode::kTranscript, 0, 0, characters},
                     transcript_write_);
  }
  ~TextConsole() {
    // The console goes first, while its descriptor is still open. After Transcript() the write end
    // is -1, and closing that fails without closing anything.
    console_.reset();
    close(transcript_write_);
    close(transcript_read_);
  }
  // Lets the object stand where AskText wants a Console. Not to be used after Transcript(), which
  // leaves the optional empty.
  operator Console&() { return *console_; }
  // Ends the console and gives all it wrote, so it is called once, after the last question.
  std::string Transcript() {
    console_.reset();
    // The read loop stops at end of file, which comes only once the write end is closed; left
    // open, the last read would wait forever.
    close(transcript_write_);
    transcript_write_ = -1;
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(transcript_read_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

 private:
  int transcript_read_ = -1;
  int transcript_write_ = -1;
  std::optional<PromptWindowConsole> console_;
};

// `line` stands without its newline, which the test adds.
struct LineCase {
  const char* what;
  std::string line;
  std::string shown;  // as the transcript shows the refused line
};

// The notes under "Redo from start" for a refused line.
const std::string kCannotBePart =
    "Note: the line holds a character that cannot be part of an answer.\n";
const std::string kTooLong = "Note: an answer holds at most 255 characters.\n";

// A refused character is shown as '?', so a '?' in `shown` picks the note about characters and its
// absence the one about length. A case whose own text held a '?' would get the wrong note.
std::string NoteFor(const LineCase& c) {
  return c.shown.find('?') == std::string::npos ? kTooLong : kCannotBePart;
}

// GoogleTest finds this overload by the argument's type and names the case by it, instead of
// dumping the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.what;
}

class RefusedLine : public ::testing::TestWithParam<LineCase> {};

// The second line, "ok", proves that the question comes again and that nothing of the refused line
// is left in the answer. For "a\tb" the transcript is "Q? a?b", an empty row, "Redo from start",
// the note, then "Q? ok".
TEST_P(RefusedLine, IsShownRefusedAndAskedAgainNeverChanged) {
  TextConsole console(GetParam().line + "\nok\n", CharacterSet::kUtf8);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kShown), "ok");
  EXPECT_EQ(console.Transcript(),
            "Q? " + GetParam().shown + "\n\nRedo from start\n" + NoteFor(GetParam()) + "Q? ok\n");
}

// A refused character gives one '?' however many bytes it has: the three of kWide as well as a
// lone 0xFF. The nul case passes its length, since a plain literal would end at the nul, and
// "a\xff" is parted from "b" because b would be read as another hex digit. Too long a line is
// shown up to 256 characters, so 259 show as 256.
INSTANTIATE_TEST_SUITE_P(
    Utf8Locale, RefusedLine,
    ::testing::Values(
        LineCase{"tab", "a\tb", "a?b"}, LineCase{"lone carriage return", "a\rb", "a?b"},
        LineCase{"nul", std::string("a\0b", 3), "a?b"}, LineCase{"backspace", "ab\b", "ab?"},
        LineCase{"delete", "ab\x7f", "ab?"}, LineCase{"ctrl u", "ab\x15", "ab?"},
        LineCase{"ctrl c", "ab\x03", "ab?"}, LineCase{"ctrl z", "ab\x1a", "ab?"},
        LineCase{"esc", "ab\x1b", "ab?"}, LineCase{"escape sequence", "\x1b[Aab", "?[Aab"},
        LineCase{"invalid utf8",
                 "a\xff"
                 "b",
                 "a?b"},
        LineCase{"latin1 byte", "caf\xe9", "caf?"}, LineCase{"wide character", "a" + kWide, "a?"},
        LineCase{"zero-width character", "e" + kCombining, "e?"},
        LineCase{"c1 control", "a\xc2\x85", "a?"},
        LineCase{"256 characters", std::string(256, 'x'), std::string(256, 'x')},
        LineCase{"259 characters", std::string(259, 'x'), std::string(256, 'x')},
        LineCase{"256 two-byte characters", Repeat(kEAcute, 256), Repeat(kEAcute, 256)}));

struct TakenCase {
  const char* what;
  std::string line;
  std::string answer;
};

void PrintTo(const TakenCase& c, std::ostream* os) {
  *os << c.what;
}

class TakenLine : public ::testing::TestWithParam<TakenCase> {};

// The transcript repeats the line as it was given, even where the answer differs from it.
TEST_P(TakenLine, IsTheAnswerByteForByte) {
  TextConsole console(GetParam().line + "\n", CharacterSet::kUtf8);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), GetParam().answer);
  EXPECT_EQ(console.Transcript(), "Q" + GetParam().line + "\n");
}

// Only the quoted case has an answer unlike its line: the quotes go, while the blanks and the
// comma between them stay. The last two cases stand exactly at the limit of 255, the second with
// 510 bytes.
INSTANTIATE_TEST_SUITE_P(
    Utf8Locale, TakenLine,
    ::testing::Values(
        TakenCase{"latin", "caf" + kEAcute, "caf" + kEAcute},
        TakenCase{"cyrillic and euro", "\xd0\x96 " + kEuro + "5", "\xd0\x96 " + kEuro + "5"},
        TakenCase{"quoted with blanks", "\" " + kEAcute + ", \"", " " + kEAcute + ", "},
        TakenCase{"255 ascii characters", std::string(255, 'x'), std::string(255, 'x')},
        TakenCase{"255 two-byte characters", Repeat(kEAcute, 255), Repeat(kEAcute, 255)}));

// The two bytes of the refused character still show as a single '?', and the whole line is asked
// for again.
TEST(AnswerCharacters, OutsideAUtf8LocaleOnlyAsciiEntersAnAnswer) {
  TextConsole console("caf" + kEAcute + "\ncafe\n", CharacterSet::kAscii);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), "cafe");
  EXPECT_EQ(console.Transcript(), "Qcaf?\n\nRedo from start\n" + kCannotBePart + "Qcafe\n");
}

// Rows and columns count from 1 in MoveCursor and Row but from 0 in `cells`: the answer on row 3
// is in cells[2], with Q in column 0, h in 1 and the accented letter in 2.
TEST(AnswerCharacters, ACellHoldsOneCharacterAndTheFitRuleCountsCharacters) {
  PromptWindowConsole console("h" + kEAcute + "llo\n", testing::kUtf8Text);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), "h" + kEAcute + "llo");
  EXPECT_EQ(console.screen().cells[2][2], U'\u00e9');
  EXPECT_EQ(console.screen().cells[2][3], U'l');
  EXPECT_EQ(console.Row(3), "Qh" + kEAcute + "llo");
  // Ten characters of 20 bytes fit the ten columns left of the row.
  MoveCursor(console, 5, 71);
  PrintText(console, Repeat(kEAcute, 10));
  EXPECT_EQ(console.Row(5), std::string(70, ' ') + Repeat(kEAcute, 10));
  MoveCursor(console, 7, 71);
  // Eleven characters do not fit the ten columns from 71 to 80, so the text moves whole to the
  // start of the next row and leaves row 7 empty.
  PrintText(console, Repeat(kEAcute, 11));
  EXPECT_EQ(console.Row(7), "");
  EXPECT_EQ(console.Row(8), Repeat(kEAcute, 11));
}

struct TypedCase {
  const char* what;
  std::string keys;
  std::string answer;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.what;
}

class TypedCharacters : public ::testing::TestWithParam<TypedCase> {};

// Unlike a redirected line, typed input is judged key by key: a refused character is left out and
// the rest of the answer stands.
TEST_P(TypedCharacters, EditWholeCharacters) {
  PromptWindowConsole console(GetParam().keys, testing::kTypedKeys);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), GetParam().answer);
}

// The carriage return ends each answer. In the last case the 45 characters after the 255th are
// dropped, yet the return is still taken.
INSTANTIATE_TEST_SUITE_P(
    Utf8Locale, TypedCharacters,
    ::testing::Values(
        TypedCase{"backspace removes a two-byte character",
                  "a" + kEAcute +
                      "\x7f"
                      "b\r",
                  "ab"},
        TypedCase{"backspace removes a three-byte character", kEuro + kEuro + "\x7f\r", kEuro},
        TypedCase{"erase removes every character",
                  kEAcute + kEuro +
                      "\x15"
                      "z\r",
                  "z"},
        TypedCase{"wide character refused", "a" + kWide + "b\r", "ab"},
        TypedCase{"zero-width character refused", "e" + kCombining + "\r", "e"},
        TypedCase{"at most 255 characters", Repeat(kEAcute, 300) + "\r", Repeat(kEAcute, 255)}));

// Both bytes of the accented letter are dropped, and neither enters as a character of its own.
TEST(AnswerCharacters, TypedOutsideAUtf8LocaleOnlyAsciiEnters) {
  PromptWindowConsole console(
      "a" + kEAcute + "b\r",
      TerminalSetup{InputMode::kRaw, OutputMode::kNone, 0, 0, CharacterSet::kAscii});
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), "ab");
}

TEST(AnswerCharacters, PipedLinesAreTakenAsTheyStandAlsoWhileTheScreenIsTooSmall) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // This pipe is never read, so it must hold all that the screen output writes.
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  {
    // The inner block ends the console before the descriptors it writes to are closed.
    PromptWindowConsole console(
        "first\nsecond\n",
        TerminalSetup{InputMode::kStream, OutputMode::kScreen, 20, 70, CharacterSet::kUtf8},
        fds[1]);
    EXPECT_EQ(AskText(console, "Q", QuestionMark::kShown), "first");
    EXPECT_EQ(AskText(console, "Q", QuestionMark::kShown), "second");
  }
  close(fds[0]);
  close(fds[1]);
}

// What the renderer sends a UTF-8 terminal: the emulator shows the model.
TEST(DrawnCharacters, AUtf8AnswerOnTheScreenIsShownAsTheModelHasIt) {
  // The first answer loses its second accented letter to the backspace before the euro sign is
  // typed. The second has 80 characters in 82 bytes, so it fills the row exactly only when columns
  // are counted by character.
  DrawnConsole console(25, 80,
                       "d" + kEAcute + "j" + kEAcute + "\x7f" + kEuro + "\r" +
                           std::string(78, 'w') + kEAcute + kEAcute + "\r");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kShown), "d" + kEAcute + "j" + kEuro);
  console.Draw();
  // Empty when the emulator's screen and the model agree.
  EXPECT_EQ(console.Difference(), "");
  // An answer of two-byte characters wrapping at column 80.
  EXPECT_EQ(AskText(console, "", QuestionMark::kNone), std::string(78, 'w') + kEAcute + kEAcute);
  console.Draw();
  EXPECT_EQ(console.Difference(), "");
  EXPECT_EQ(console.oracle().Row(4), std::string(78, 'w') + kEAcute + kEAcute);
  EXPECT_EQ(console.oracle().bells(), 0);
}

TEST(DrawnCharacters, ARefusedCharacterBeepsAndShowsNothing) {
  DrawnConsole console(25, 80,
                       "a" + kWide + kCombining +
                           "\xff"
                           "b\r");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kShown), "ab");
  console.Draw();
  EXPECT_EQ(console.Difference(), "");
  // One beep for each refused item: the wide character, the zero-width one and the invalid byte,
  // six bytes in all.
  EXPECT_EQ(console.oracle().bells(), 3);
}

}  // namespace
}  // namespace skedwiz
