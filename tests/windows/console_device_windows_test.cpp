// The Windows console's key records become the bytes a POSIX terminal sends.
#include "console/console_device_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "support/bytes.h"

namespace skedwiz {
namespace {

// `unit` is one UTF-16 unit, not a whole character: a character beyond U+FFFF takes two records.
// Fields not set here, such as the scan code, stay zero.
INPUT_RECORD KeyDown(WORD virtual_key, wchar_t unit, DWORD control = 0, WORD repeats = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = repeats;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = unit;
  record.Event.KeyEvent.dwControlKeyState = control;
  return record;
}

// A release matters for Alt with the number pad, where the composed character arrives in the
// record that releases Alt. Other releases must yield no bytes, or each letter would come twice.
INPUT_RECORD KeyUp(WORD virtual_key, wchar_t unit) {
  INPUT_RECORD record = KeyDown(virtual_key, unit);
  record.Event.KeyEvent.bKeyDown = FALSE;
  return record;
}

// Only the type is set and the event's own data stays zero, so a window size record made here
// carries no usable size: the decoder has to report the resize from the type alone.
INPUT_RECORD OfType(WORD type) {
  INPUT_RECORD record{};
  record.EventType = type;
  return record;
}

// One run of records through a single decoder, with `bytes` the joined output of them all.
// `resized` is expected true when at least one record reports a new window size.
struct RecordCase {
  std::string what;
  std::vector<INPUT_RECORD> records;
  std::string bytes;
  bool resized = false;
};

// GoogleTest prints a failing parameter with this operator; without it the case would appear as a
// dump of the struct.
std::ostream& operator<<(std::ostream& out, const RecordCase& c) {
  return out << c.what;
}

class ConsoleRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ConsoleRecords, BecomeTheTerminalsBytes) {
  // The decoder lives for the whole case because it carries state between records. 0xD83D yields
  // nothing until 0xDE00 follows; together they make U+1F600, the four bytes f0 9f 98 80. A new
  // decoder for each record would see two lone halves instead.
  InputRecordDecoder decoder;
  std::string bytes;
  bool resized = false;
  for (const INPUT_RECORD& record : GetParam().records) {
    const InputRecordBytes got = BytesOfInputRecord(decoder, record);
    bytes += got.bytes;
    resized = resized || got.resized;
  }
  EXPECT_EQ(bytes, GetParam().bytes);
  EXPECT_EQ(resized, GetParam().resized);
}

constexpr DWORD kLeftCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kLeftAlt = LEFT_ALT_PRESSED;
// Windows reports AltGr as right Alt with left Ctrl. The decoder must not take this pair for a
// plain Alt, which puts an Esc before the character: left Alt with x gives "\x1bx", AltGr with the
// euro sign just its three UTF-8 bytes.
constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

// Backspace and Ctrl+H carry the same unit, 0x08, so the key code or the control state has to tell
// them apart: 0x7f for the one, 0x08 for the other. A half without its partner is not dropped but
// encoded by itself in three bytes, 0xDE00 as ed b8 80, and a first half held back comes out
// before the letter that follows it. A repeat count of 3 gives the character three times.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleRecords,
    ::testing::Values(
        RecordCase{"letter", {KeyDown('A', L'a'), KeyUp('A', L'a')}, "a"},
        RecordCase{"shifted letter", {KeyDown('A', L'A', SHIFT_PRESSED)}, "A"},
        RecordCase{"Enter", {KeyDown(VK_RETURN, L'\r')}, "\r"},
        RecordCase{"keypad Enter", {KeyDown(VK_RETURN, L'\r', ENHANCED_KEY)}, "\r"},
        RecordCase{"Backspace", {KeyDown(VK_BACK, L'\b')}, "\x7f"},
        RecordCase{"Ctrl+H", {KeyDown('H', L'\b', kLeftCtrl)}, "\b"},
        RecordCase{"Esc", {KeyDown(VK_ESCAPE, 0x1b)}, "\x1b"},
        RecordCase{"Ctrl+U", {KeyDown('U', 0x15, kLeftCtrl)}, "\x15"},
        RecordCase{"Ctrl+C", {KeyDown('C', 0x03, kLeftCtrl)}, "\x03"},
        RecordCase{"Tab", {KeyDown(VK_TAB, L'\t')}, "\t"},
        RecordCase{"held key", {KeyDown('X', L'x', 0, 3)}, "xxx"},
        RecordCase{"two columns' worth of accents",
                   {KeyDown(0, L'\u00e9'), KeyDown(0, L'\u20ac')},
                   "\xc3\xa9\xe2\x82\xac"},
        RecordCase{
            "pair of halves",
            {KeyDown(0, static_cast<wchar_t>(0xD83D)), KeyDown(0, static_cast<wchar_t>(0xDE00))},
            "\xf0\x9f\x98\x80"},
        RecordCase{"lone half", {KeyDown(0, static_cast<wchar_t>(0xDE00))}, "\xed\xb8\x80"},
        RecordCase{"first half then a letter",
                   {KeyDown(0, static_cast<wchar_t>(0xD83D)), KeyDown('A', L'a')},
                   "\xed\xa0\xbd"
                   "a"},
        RecordCase{"Alt+letter", {KeyDown('X', L'x', kLeftAlt)}, "\x1bx"},
        RecordCase{"AltGr character", {KeyDown('E', L'\u20ac', kAltGr)}, "\xe2\x82\xac"},
        RecordCase{"Alt and number pad",
                   {KeyDown(VK_MENU, 0, kLeftAlt), KeyDown(VK_NUMPAD2, 0, kLeftAlt),
                    KeyUp(VK_MENU, L'\u00e9')},
                   "\xc3\xa9"},
        RecordCase{
            "arrows",
            {KeyDown(VK_UP, 0), KeyDown(VK_DOWN, 0), KeyDown(VK_RIGHT, 0), KeyDown(VK_LEFT, 0)},
            "\x1b[A\x1b[B\x1b[C\x1b[D"},
        RecordCase{"editing keys",
                   {KeyDown(VK_HOME, 0), KeyDown(VK_END, 0), KeyDown(VK_INSERT, 0),
                    KeyDown(VK_DELETE, 0), KeyDown(VK_PRIOR, 0), KeyDown(VK_NEXT, 0)},
                   "\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
        RecordCase{"function keys",
                   {KeyDown(VK_F1, 0), KeyDown(VK_F4, 0), KeyDown(VK_F5, 0), KeyDown(VK_F12, 0)},
                   "\x1bOP\x1bOS\x1b[15~\x1b[24~"},
        RecordCase{"modifier keys alone",
                   {KeyDown(VK_SHIFT, 0), KeyDown(VK_CONTROL, 0, kLeftCtrl), KeyDown(VK_CAPITAL, 0),
                    KeyUp(VK_SHIFT, 0)},
                   ""},
        RecordCase{"window size", {OfType(WINDOW_BUFFER_SIZE_EVENT)}, "", true},
        RecordCase{"mouse, focus and menu",
                   {OfType(MOUSE_EVENT), OfType(FOCUS_EVENT), OfType(MENU_EVENT)},
                   ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) {
      // GoogleTest wants unique names without spaces or signs such as "+", so the descriptions are
      // converted and must still differ afterwards.
      return testing::TestName(info.param.what);
    });

// The keys the bytes of the records mean, read by the key grammar of every
// platform, with no more bytes after them.
std::vector<Key> KeysOf(const std::vector<INPUT_RECORD>& records) {
  // Both decoders keep state across the records: the first for split characters, the second for
  // escape sequences, whose bytes may be spread over several pushes.
  InputRecordDecoder record_decoder;
  KeyDecoder key_decoder;
  for (const INPUT_RECORD& record : records)
    PushBytes(key_decoder, BytesOfInputRecord(record_decoder, record).bytes);
  std::vector<Key> keys;
  Key key;
  while (NextKey(key_decoder, key)) keys.push_back(key);
  // A lone Esc may also be the start of a sequence such as "\x1b[A", so it becomes a key only once
  // the sequence is ended. Without this step the Esc case would find no key.
  if (InSequence(key_decoder) && EndSequence(key_decoder, key)) keys.push_back(key);
  return keys;
}

TEST(ConsoleRecords, MeanTheSameKeysAsOnAPosixTerminal) {
  struct Case {
    std::string what;
    std::vector<INPUT_RECORD> records;
    // Only the kinds are compared, not which character was typed. Ignored keys leave no entry: the
    // last case has five records but expects one kind.
    std::vector<KeyKind> keys;
  };
  const std::vector<Case> cases = {
      {"Enter", {KeyDown(VK_RETURN, L'\r')}, {KeyKind::kEnter}},
      {"Backspace", {KeyDown(VK_BACK, L'\b')}, {KeyKind::kBackspace}},
      {"Ctrl+H", {KeyDown('H', L'\b', kLeftCtrl)}, {KeyKind::kBackspace}},
      {"Esc", {KeyDown(VK_ESCAPE, 0x1b)}, {KeyKind::kEraseLine}},
      {"Ctrl+U", {KeyDown('U', 0x15, kLeftCtrl)}, {KeyKind::kEraseLine}},
      {"Ctrl+C", {KeyDown('C', 0x03, kLeftCtrl)}, {KeyKind::kBreak}},
      {"letter", {KeyDown('A', L'a')}, {KeyKind::kCharacter}},
      {"Tab", {KeyDown(VK_TAB, L'\t')}, {KeyKind::kRecall}},
      {"Up", {KeyDown(VK_UP, 0)}, {KeyKind::kUp}},
      {"F1", {KeyDown(VK_F1, 0)}, {KeyKind::kHelp}},
      {"other arrows, editing and function keys ignored",
       {KeyDown(VK_DOWN, 0), KeyDown(VK_DELETE, 0), KeyDown(VK_F2, 0), KeyDown(VK_F12, 0),
        KeyDown('A', L'a')},
       {KeyKind::kCharacter}},
  };
  for (const Case& c : cases) {
    std::vector<KeyKind> kinds;
    for (const Key& key : KeysOf(c.records)) kinds.push_back(key.kind);
    // The whole lists are compared, so a key too many fails as surely as a missing one.
    EXPECT_EQ(kinds, c.keys) << c.what;
  }
}

// Going raw drops processed input, line input, echo and mouse input, and adds window input so that
// size changes arrive as records. Insert and quick edit belong to the user's settings and must
// come through unchanged, together with the extended flag they depend on.
TEST(ConsoleModes, KeysComeAsRecordsAndTheScreenNeedsNoSequences) {
  const DWORD cooked = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                       ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                       ENABLE_EXTENDED_FLAGS;
  EXPECT_EQ(RawInputMode(cooked), ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                                      ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
  // With this flag left on, the console would turn arrows and function keys into sequences itself,
  // and the decoder would no longer get them as plain key records.
  EXPECT_EQ(RawInputMode(ENABLE_VIRTUAL_TERMINAL_INPUT), ENABLE_WINDOW_INPUT);
  // The screen is drawn with the buffer's calls: the terminal sequences are
  // left as found, on or off; only the beep needs processed output.
  const std::vector<std::pair<DWORD, DWORD>> outputs = {
      {ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT,
       ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT},
      {0, ENABLE_PROCESSED_OUTPUT},
      {ENABLE_VIRTUAL_TERMINAL_PROCESSING,
       ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING},
  };
  for (const auto& [found, screen] : outputs) EXPECT_EQ(ScreenOutputMode(found), screen) << found;
}

// A test program under Wine without a console of its own has no console
// handles: nothing is changed, and what was recorded is given back.
TEST(ConsoleModes, AHandleThatIsNoConsoleIsRefused) {
  // NUL opens as a valid handle but has no console mode, so the refusal comes from the kind of
  // handle and not from a bad one.
  const HANDLE file = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  WindowsConsole console;
  EXPECT_FALSE(EnterConsoleModes(console, file, file));
  // Giving back after a refused start must be harmless, since a caller may do so without checking
  // whether the start succeeded.
  GiveBackConsoleModes(console);
  EXPECT_TRUE(console.undo.empty());
  CloseHandle(file);
}

// The console's control events, which neither Wine nor a test can make the
// console send, given to the handler directly.
TEST(ConsoleControl, EventsBecomeTheInterruptionsOfTheSignals) {
  struct Case {
    DWORD event;
    BOOL handled;
    ConsoleInterruption interruption;
  };
  // 99 is none of the console's events. FALSE tells Windows to pass an event on to the next
  // handler, so it must leave no interruption behind.
  const std::vector<Case> cases = {
      {CTRL_C_EVENT, TRUE, ConsoleInterruption::kInterrupt},
      {CTRL_BREAK_EVENT, TRUE, ConsoleInterruption::kInterrupt},
      {CTRL_CLOSE_EVENT, TRUE, ConsoleInterruption::kHangUp},
      {CTRL_LOGOFF_EVENT, TRUE, ConsoleInterruption::kHangUp},
      {CTRL_SHUTDOWN_EVENT, TRUE, ConsoleInterruption::kHangUp},
      {99, FALSE, ConsoleInterruption::kNone},
  };
  // The end processing is done: a close need not wait for it.
  ConsoleRunEnded();
  for (const Case& c : cases) {
    EXPECT_EQ(OnConsoleControl(c.event), c.handled) << c.event;
    EXPECT_EQ(TakeConsoleInterruption(), c.interruption) << c.event;
    // Taking an interruption also clears it. The second take proves that, and keeps one case from
    // leaking into the next.
    EXPECT_EQ(TakeConsoleInterruption(), ConsoleInterruption::kNone) << c.event;
  }
}

TEST(ConsoleControl, AHangUpOutranksAnInterruption) {
  ConsoleRunEnded();
  // Both orders are needed: a close must replace a waiting break, and a later break must not
  // replace a waiting close. The single take after both events also clears the state for the
  // second order.
  for (const std::vector<DWORD>& events :
       {std::vector<DWORD>{CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT},
        std::vector<DWORD>{CTRL_CLOSE_EVENT, CTRL_BREAK_EVENT}}) {
    for (const DWORD event : events) OnConsoleControl(event);
    EXPECT_EQ(TakeConsoleInterruption(), ConsoleInterruption::kHangUp) << events.front();
  }
}

// The key wait stands in for a console whose keys never come: an event that
// nobody sets.
struct QuietInput {
  // A manual-reset event, created unset. The struct owns the handle, so it has to outlive any wait
  // on it.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~QuietInput() { CloseHandle(never); }
};

TEST(ConsoleControl, AnEventOnTheHandlersThreadEndsTheKeyWait) {
  QuietInput input;
  WindowsConsole console;
  console.input = input.never;
  // Windows too calls control handlers on a thread of their own. The break may come before the
  // wait begins or during it, and either must end the wait; with INFINITE a lost wake-up would
  // hang the test.
  std::thread handler([] { OnConsoleControl(CTRL_BREAK_EVENT); });
  const ConsoleRead read = ReadConsoleBytes(console, INFINITE);
  handler.join();
  EXPECT_EQ(read.interruption, ConsoleInterruption::kInterrupt);
  EXPECT_TRUE(read.bytes.empty());
  EXPECT_FALSE(read.failed);
}

TEST(ConsoleControl, AKeyWaitWithATimeLimitEndsWithNothing) {
  QuietInput input;
  WindowsConsole console;
  console.input = input.never;
  const ConsoleRead read = ReadConsoleBytes(console, 20);
  EXPECT_TRUE(read.bytes.empty());
  EXPECT_FALSE(read.resized);
  // The waiting interruption is shared by the whole process, so this holds only if earlier tests
  // have taken what they raised.
  EXPECT_EQ(read.interruption, ConsoleInterruption::kNone);
  // Empty bytes alone could also mean an error; `failed` tells a time limit that ran out from a
  // broken input.
  EXPECT_FALSE(read.failed);
}

}  // namespace
}  // namespace skedwiz
