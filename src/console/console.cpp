#include "console/console.h"

#include <chrono>
#include <thread>

#include "console/answer_reader.h"
#include "console/characters.h"
#include "console/terminal_device.h"

namespace skedwiz {
namespace {

constexpr std::string_view kQuestionMark = "? ";
constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::string_view kBreakText = "*Break*";
// The pause before the key wait after a failure, so that a key pressed just
// as the report appears does not end the wait unread.
constexpr std::chrono::milliseconds kKeyWaitPause{500};

Console& State() {
  static Console console;
  return console;
}

Screen& TheScreen() {
  return State().screen;
}
Terminal& TheTerminal() {
  return State().terminal;
}
EventAnswers& TheEventAnswers() {
  return State().event_answers;
}

// A line end on the screen and in the transcript.
void EndLine() {
  LineEnd(TheScreen());
  TranscriptWrite(TheTerminal(), "\n");
}

// Text at the cursor with no fit rule (prompts, messages).
void WriteAtCursor(std::string_view text) {
  WriteText(TheScreen(), text);
  TranscriptWrite(TheTerminal(), text);
}

// An answer line being read: its text and how many characters it holds.
struct AnswerLine {
  std::string text;
  std::size_t characters = 0;
};

// Printable ASCII always; where the terminal takes UTF-8 also every character
// that takes exactly one column. Wide and zero-width ones would put the screen
// and the model out of step.
bool EntersAnswer(const Terminal& terminal, char32_t character) {
  if (IsPrintableAscii(character)) return true;
  return terminal.renderer.characters == CharacterSet::kUtf8 && TakesOneColumn(character);
}

// What a key is to the answer line: a character that can't enter an answer is
// refused, and so is an editing key typed while the screen is too small to
// show the answer.
Key KeyForAnswerLine(const Terminal& terminal, const Key& key) {
  if (key.kind == KeyKind::kCharacter && !EntersAnswer(terminal, key.character))
    return Key{KeyKind::kRefused};
  // While the terminal is too small to show the screen, an answer cannot be
  // seen: typed editing keys are refused until it grows. Lines of redirected
  // input are no one's typing and are taken as they stand.
  if (terminal.output_mode == OutputMode::kScreen && TooSmall(terminal.renderer) &&
      !InputIsText(terminal) && IsEditingKey(key.kind))
    return Key{KeyKind::kRefused};
  return key;
}

// The next key for the answer line; none once the input has ended.
std::optional<Key> ReadAnswerKey() {
  Terminal& terminal = TheTerminal();
  const std::optional<Key> key = ReadKey(terminal, TheScreen());
  if (!key) return std::nullopt;
  return KeyForAnswerLine(terminal, *key);
}

void TypeCharacter(AnswerLine& line, char32_t character) {
  PutCharacter(TheScreen(), character);
  AppendUtf8(line.text, character);
  ++line.characters;
}

void EraseCharacter(AnswerLine& line) {
  EraseBack(TheScreen());
  RemoveLastCharacter(line.text);
  --line.characters;
}

void EraseAnswer(AnswerLine& line) {
  while (line.characters > 0) EraseCharacter(line);
}

// A text already known to be an answer (every character of it was once let
// in), typed into the line.
void TypeText(AnswerLine& line, std::string_view text) {
  KeyDecoder decoder;
  decoder.input = KeyInput::kText;
  PushBytes(decoder, text);
  Key key;
  while (NextKey(decoder, key))
    if (key.kind == KeyKind::kCharacter) TypeCharacter(line, key.character);
}

// Whether the Up arrow leaves the question being asked: only a question of an
// event that has an answered question before it. Elsewhere Up beeps.
enum class UpKey : std::uint8_t { kBeeps, kGoesBack };

UpKey UpKeyAt(UpKey asked) {
  const EventAnswers& answers = TheEventAnswers();
  if (asked == UpKey::kGoesBack && answers.recording && !answers.given.empty())
    return UpKey::kGoesBack;
  return UpKey::kBeeps;
}

// What a typed key does to the answer line.
enum class KeyEffect : std::uint8_t { kEdits, kEnds, kGoesBack };

// The answer line as the run ends while it is typed: after a break "*Break*"
// right behind the typed text, the keys still waiting thrown away.
void EndAnswerLine(const Interruption& interruption, const std::string& line) {
  Terminal& terminal = TheTerminal();
  if (interruption.cause == Interruption::Cause::kBreak) {
    DiscardTypedAhead(terminal);
    TranscriptWrite(terminal, line);
    WriteAtCursor(kBreakText);
  }
  Flush(terminal, TheScreen());
}

// Takes one typed key into the answer line: Enter ends it, Up may leave it.
KeyEffect TakeTypedKey(const Key& key, AnswerLine& line, UpKey up) {
  switch (key.kind) {
    case KeyKind::kCharacter:
      if (line.characters == kMaxAnswerLength) {
        Bell(TheTerminal());
      } else {
        TypeCharacter(line, key.character);
      }
      return KeyEffect::kEdits;
    case KeyKind::kBackspace:
      if (line.characters > 0) EraseCharacter(line);
      return KeyEffect::kEdits;
    case KeyKind::kEraseLine:
      EraseAnswer(line);
      return KeyEffect::kEdits;
    case KeyKind::kRefused:
    case KeyKind::kSuspend:
      Bell(TheTerminal());
      return KeyEffect::kEdits;
    case KeyKind::kUp:
      if (up == UpKey::kGoesBack) return KeyEffect::kGoesBack;
      Bell(TheTerminal());
      return KeyEffect::kEdits;
    case KeyKind::kEnter:
      return KeyEffect::kEnds;
    case KeyKind::kBreak:
      throw Interruption{Interruption::Cause::kBreak, 0};
  }
  return KeyEffect::kEdits;
}

// A typed answer line: its text, or the Up arrow that left it.
struct TypedLine {
  std::string text;
  bool went_back = false;
};

// Reading an answer from a keyboard: the answer line, echoed and edited as it
// is typed, until Enter (or Up, where it goes back); it starts with the answer
// to edit, when one is waiting.
TypedLine ReadTypedLine(UpKey up) {
  AnswerLine line;
  EventAnswers& answers = TheEventAnswers();
  if (answers.answer_to_edit) {
    TypeText(line, *answers.answer_to_edit);
    answers.answer_to_edit.reset();
  }
  KeyEffect effect = KeyEffect::kEdits;
  try {
    while (effect == KeyEffect::kEdits) {
      const std::optional<Key> key = ReadAnswerKey();
      // A keyboard that ends (a terminal hung up) leaves the answer
      // unconfirmed: without its Enter it is not taken, whatever was typed.
      if (!key) throw Interruption{Interruption::Cause::kEndOfInput, 0};
      effect = TakeTypedKey(*key, line, up);
    }
  } catch (const Interruption& interruption) {
    EndAnswerLine(interruption, line.text);
    throw;
  }
  return {line.text, effect == KeyEffect::kGoesBack};
}

// A line of text as it was read: what is shown of it, and whether it can be
// taken exactly as it stands.
struct TextLine {
  AnswerLine shown;
  bool refused = false;
  bool went_back = false;  // the Up arrow left the question
};

// A character of a line of text. One that cannot enter an answer (a control
// byte, invalid UTF-8, a wide character ...) shows as '?' and refuses the line;
// so does a character past the longest answer, and what follows it is no
// longer shown.
void TakeTextCharacter(TextLine& line, const Key& key) {
  if (line.shown.characters > kMaxAnswerLength) return;
  if (line.shown.characters == kMaxAnswerLength || key.kind != KeyKind::kCharacter)
    line.refused = true;
  TypeCharacter(line.shown, key.kind == KeyKind::kCharacter ? key.character : kUnshownCharacter);
}

// Takes one key into a line of text; true when the key ends it (Enter).
bool TakeTextKey(const Key& key, TextLine& line) {
  if (key.kind == KeyKind::kEnter) return true;
  if (key.kind == KeyKind::kBreak) throw Interruption{Interruption::Cause::kBreak, 0};
  TakeTextCharacter(line, key);
  return false;
}

// Reading an answer from redirected input or the terminal's own line editing:
// the line as it stands, nothing in it edited, dropped or shortened.
TextLine ReadTextLine() {
  TextLine line;
  try {
    for (;;) {
      const std::optional<Key> key = ReadAnswerKey();
      if (!key) {
        // A last line without its newline still counts.
        if (line.shown.characters > 0) return line;
        throw Interruption{Interruption::Cause::kEndOfInput, 0};
      }
      if (TakeTextKey(*key, line)) return line;
    }
  } catch (const Interruption& interruption) {
    EndAnswerLine(interruption, line.shown.text);
    throw;
  }
}

// An answer given before, shown as if typed again.
TextLine ReplayedLine(const std::string& text) {
  TextLine line;
  TypeText(line.shown, text);
  return line;
}

// Reading an answer from whichever input the console has. A typed line holds
// only what the keys let in, so it is never refused as a whole.
TextLine ReadAnswerLine(UpKey up) {
  EventAnswers& answers = TheEventAnswers();
  if (answers.next_replayed < answers.replayed.size())
    return ReplayedLine(answers.replayed[answers.next_replayed++]);
  if (InputIsText(TheTerminal())) return ReadTextLine();
  TypedLine typed = ReadTypedLine(up);
  TextLine line;
  line.shown.text = std::move(typed.text);
  line.went_back = typed.went_back;
  return line;
}

// One asking: the prompt, the answer line, the line end. A line left with Up
// stays as it is: the event is drawn again from its first question.
TextLine AskLine(std::string_view prompt, QuestionMark question_mark, UpKey up) {
  WriteAtCursor(prompt);
  if (question_mark == QuestionMark::kShown) WriteAtCursor(kQuestionMark);
  TextLine line = ReadAnswerLine(UpKeyAt(up));
  if (line.went_back) return line;
  if (EchoesAnswers(TheTerminal())) {
    LineEnd(TheScreen());
    return line;
  }
  TranscriptWrite(TheTerminal(), line.shown.text);
  EndLine();
  return line;
}

// What an ask operation wants from its answer line.
enum class Wanted : std::uint8_t { kText, kInteger, kIntegerPair };

std::size_t FirstNonBlank(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? line.size() : first;
}

// Why an answer line was not taken, in the operator's words: the note under
// "Redo from start".
std::string_view RedoReason(Wanted wanted, ReadFailure failure, const TextLine& line,
                            std::string_view comma_reason) {
  if (line.refused) {
    if (line.shown.characters > kMaxAnswerLength)
      return "Note: an answer holds at most 255 characters.";
    return "Note: the line holds a character that cannot be part of an answer.";
  }
  if (failure == ReadFailure::kOverflow)
    return "Note: the number is too large: it must lie in -32768 to 32767.";
  if (failure == ReadFailure::kTypeMismatch)
    return "Note: the type mark after the number does not fit its value.";
  const std::string_view text = line.shown.text;
  switch (wanted) {
    case Wanted::kText:
      if (FirstNonBlank(text) < text.size() && text[FirstNonBlank(text)] == '"')
        return "Note: only blanks may follow the closing double quote.";
      if (!comma_reason.empty()) return comma_reason;
      return "Note: a comma needs double quotes around the whole answer.";
    case Wanted::kInteger:
      if (text.find(',') != std::string_view::npos)
        return "Note: one number was expected here, with no comma.";
      return "Note: a number was expected.";
    case Wanted::kIntegerPair:
      return "Note: two numbers joined by a comma were expected (as in 2,10).";
  }
  return "Note: the answer could not be taken.";
}

// An answer that can't be used: the empty row, the message row if any, "Redo
// from start" and the note that says why.
void ReportBadAnswer(ReadFailure failure, std::string_view reason) {
  EndLine();
  const std::string_view message = FailureMessage(failure);
  if (!message.empty()) {
    WriteAtCursor(message);
    EndLine();
  }
  WriteAtCursor(kRedoFromStart);
  EndLine();
  PrintLine(reason);
}

// An accepted answer line joins the event's answers while they are recorded.
void RecordAnswer(const std::string& line) {
  EventAnswers& answers = TheEventAnswers();
  if (answers.recording) answers.given.push_back(line);
}

// The items read from the answer line, or nothing when the operator went back.
template <typename Reader>
auto Ask(std::string_view prompt, QuestionMark question_mark, Wanted wanted, UpKey up, Reader read,
         std::string_view comma_reason = {}) -> std::optional<decltype(read(std::string_view()))> {
  for (;;) {
    const TextLine line = AskLine(prompt, question_mark, up);
    if (line.went_back) return std::nullopt;
    if (line.refused) {
      ReportBadAnswer(ReadFailure::kRedoFromStart,
                      RedoReason(wanted, ReadFailure::kRedoFromStart, line, comma_reason));
      continue;
    }
    auto result = read(line.shown.text);
    if (result.failure == ReadFailure::kNone) {
      RecordAnswer(line.shown.text);
      return result;
    }
    ReportBadAnswer(result.failure, RedoReason(wanted, result.failure, line, comma_reason));
  }
}

}  // namespace

Console& TheConsole() {
  return State();
}

void AttachConsole(int input_fd, int output_fd) {
  DetachConsole();
  State() = Console{};
  OpenTerminal(TheTerminal(), input_fd, output_fd);
}

void AttachConsoleAs(int input_fd, int output_fd, const TerminalSetup& setup) {
  DetachConsole();
  State() = Console{};
  OpenTerminalAs(TheTerminal(), input_fd, output_fd, setup);
}

void DetachConsole() {
  // Closing draws what is left together with the restoring, in one write; the
  // flush after it sends anything a device with nothing to restore still holds.
  CloseTerminal(TheTerminal(), TheScreen());
  Flush(TheTerminal(), TheScreen());
}

void ClearScreen() {
  Screen& screen = TheScreen();
  ClearRows(screen, screen.region_top, screen.region_bottom);
  ClearRows(screen, kScreenRows, kScreenRows);
  MoveTo(screen, screen.region_top, 1);
}

void SetPromptWindow(int top, int bottom) {
  Screen& screen = TheScreen();
  SetScrollRegion(screen, top, bottom);
  MoveTo(screen, screen.region_top, 1);
}

void ClearPromptArea() {
  Screen& screen = TheScreen();
  ClearRows(screen, screen.region_top, screen.region_bottom);
  MoveTo(screen, screen.region_top, 1);
}

void MoveCursor(int row, int column) {
  MoveTo(TheScreen(), row, column);
}

void PrintText(std::string_view text) {
  if (FitLineEnd(TheScreen(), CharacterCount(text))) TranscriptWrite(TheTerminal(), "\n");
  WriteAtCursor(text);
}

void PrintLine(std::string_view text) {
  PrintText(text);
  EndLine();
}

void HoldLines(std::vector<std::string> lines) {
  State().held_lines = std::move(lines);
}

std::size_t PrintHeldLines() {
  std::vector<std::string> lines;
  lines.swap(State().held_lines);
  for (const std::string& line : lines) PrintLine(line);
  return lines.size();
}

void ForgetHeldLines() {
  State().held_lines.clear();
}

// Setting the region leaves the cursor where it is.
void WidenScrollRegion() {
  SetScrollRegion(TheScreen(), 1, kScreenRows);
}

std::string AskText(std::string_view prompt, QuestionMark question_mark) {
  return Ask(prompt, question_mark, Wanted::kText, UpKey::kBeeps, ReadTextAnswer)->value;
}

std::int16_t AskInteger(std::string_view prompt, QuestionMark question_mark) {
  return Ask(prompt, question_mark, Wanted::kInteger, UpKey::kBeeps, ReadIntegerAnswer)->value;
}

std::pair<std::int16_t, std::int16_t> AskIntegerPair(std::string_view prompt,
                                                     QuestionMark question_mark) {
  const IntegerPairRead pair =
      *Ask(prompt, question_mark, Wanted::kIntegerPair, UpKey::kBeeps, ReadIntegerPairAnswer);
  return {pair.first, pair.second};
}

std::optional<std::string> AskTextOrBack(std::string_view prompt, QuestionMark question_mark) {
  const auto read = Ask(prompt, question_mark, Wanted::kText, UpKey::kGoesBack, ReadTextAnswer);
  if (!read) return std::nullopt;
  return read->value;
}

std::optional<std::string> AskTextOrBack(std::string_view prompt, QuestionMark question_mark,
                                         std::string_view comma_reason) {
  const auto read =
      Ask(prompt, question_mark, Wanted::kText, UpKey::kGoesBack, ReadTextAnswer, comma_reason);
  if (!read) return std::nullopt;
  return read->value;
}

std::optional<std::int16_t> AskIntegerOrBack(std::string_view prompt, QuestionMark question_mark) {
  const auto read =
      Ask(prompt, question_mark, Wanted::kInteger, UpKey::kGoesBack, ReadIntegerAnswer);
  if (!read) return std::nullopt;
  return read->value;
}

std::optional<std::pair<std::int16_t, std::int16_t>> AskIntegerPairOrBack(
    std::string_view prompt, QuestionMark question_mark) {
  const auto read =
      Ask(prompt, question_mark, Wanted::kIntegerPair, UpKey::kGoesBack, ReadIntegerPairAnswer);
  if (!read) return std::nullopt;
  return std::pair{read->first, read->second};
}

void StartEventAnswers(std::vector<std::string> replayed,
                       std::optional<std::string> answer_to_edit) {
  EventAnswers& answers = TheEventAnswers();
  answers = EventAnswers{};
  answers.recording = true;
  answers.replayed = std::move(replayed);
  answers.answer_to_edit = std::move(answer_to_edit);
}

const std::vector<std::string>& EventAnswersGiven() {
  return TheEventAnswers().given;
}

void StopEventAnswers() {
  TheEventAnswers() = EventAnswers{};
}

void WaitForKeyPress() {
  Terminal& terminal = TheTerminal();
  Flush(terminal, TheScreen());
  std::this_thread::sleep_for(kKeyWaitPause);
  DiscardTypedAhead(terminal);
  try {
    ReadKey(terminal, TheScreen());
  } catch (const Interruption&) {
    // The run is ending anyway: nothing more to wait for.
  }
}

bool ConsoleIsInteractive() {
  return IsInteractive(TheTerminal());
}

void ReleaseScreenChanges() {
  std::vector<ScreenChange>().swap(TheScreen().changes);
  // Without the record the terminal is drawn whole, at the size it has.
  Terminal& terminal = TheTerminal();
  ResizeTerminal(terminal, terminal.renderer.rows, terminal.renderer.columns);
}

bool AnswersAreTyped() {
  return TheTerminal().input_mode != InputMode::kStream;
}

void TakeStandardStreams() {
  OpenClosedStandardStreams();
}

bool StandardOutputIsTerminal() {
  return IsTerminalDevice(kStandardOutput);
}

bool ConsoleOutputFailed() {
  return OutputFailed(TheTerminal());
}

bool IsYes(std::string_view answer) {
  return UpperCase(answer) == "Y";
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& byte : upper) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return upper;
}

std::string NumberText(std::int16_t n) {
  return std::to_string(n);
}

std::string RepeatChar(int count, std::string_view text) {
  if (count <= 0 || text.empty()) return {};
  return std::string(static_cast<std::size_t>(count), text.front());
}

}  // namespace skedwiz
