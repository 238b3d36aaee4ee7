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

// A line end on the screen and in the transcript.
void EndLine(Console& console) {
  LineEnd(console.screen);
  TranscriptWrite(console.terminal, "\n");
}

// Text at the cursor with no fit rule (prompts, messages).
void WriteAtCursor(Console& console, std::string_view text) {
  WriteText(console.screen, text);
  TranscriptWrite(console.terminal, text);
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
std::optional<Key> ReadAnswerKey(Console& console) {
  Terminal& terminal = console.terminal;
  const std::optional<Key> key = ReadKey(terminal, console.screen);
  if (!key) return std::nullopt;
  return KeyForAnswerLine(terminal, *key);
}

void TypeCharacter(Console& console, AnswerLine& line, char32_t character) {
  PutCharacter(console.screen, character);
  AppendUtf8(line.text, character);
  ++line.characters;
}

void EraseCharacter(Console& console, AnswerLine& line) {
  EraseBack(console.screen);
  RemoveLastCharacter(line.text);
  --line.characters;
}

void EraseAnswer(Console& console, AnswerLine& line) {
  while (line.characters > 0) EraseCharacter(console, line);
}

// A text already known to be an answer (every character of it was once let
// in), typed into the line.
void TypeText(Console& console, AnswerLine& line, std::string_view text) {
  KeyDecoder decoder;
  decoder.input = KeyInput::kText;
  PushBytes(decoder, text);
  Key key;
  while (NextKey(decoder, key))
    if (key.kind == KeyKind::kCharacter) TypeCharacter(console, line, key.character);
}

// What a typed key does to the answer line.
enum class KeyEffect : std::uint8_t { kEdits, kEnds, kUp, kHelp };

// The answer line as the run ends while it is typed: after a break "*Break*"
// right behind the typed text, the keys still waiting thrown away.
void EndAnswerLine(Console& console, const Interruption& interruption, const std::string& line) {
  Terminal& terminal = console.terminal;
  if (interruption.cause == Interruption::Cause::kBreak) {
    DiscardTypedAhead(terminal);
    TranscriptWrite(terminal, line);
    WriteAtCursor(console, kBreakText);
  }
  Flush(terminal, console.screen);
}

// Tab: the answer recalled, into an empty line only.
void Recall(Console& console, AnswerLine& line, const AnswerLineKeys& keys) {
  if (line.characters > 0 || !keys.recalled) {
    Bell(console.terminal);
    return;
  }
  TypeText(console, line, *keys.recalled);
}

// Takes one typed key into the answer line: Enter ends it, Up and F1 may leave it.
KeyEffect TakeTypedKey(Console& console, const Key& key, AnswerLine& line,
                       const AnswerLineKeys& keys) {
  switch (key.kind) {
    case KeyKind::kCharacter:
      if (line.characters == kMaxAnswerLength) {
        Bell(console.terminal);
      } else {
        TypeCharacter(console, line, key.character);
      }
      return KeyEffect::kEdits;
    case KeyKind::kBackspace:
      if (line.characters > 0) EraseCharacter(console, line);
      return KeyEffect::kEdits;
    case KeyKind::kEraseLine:
      EraseAnswer(console, line);
      return KeyEffect::kEdits;
    case KeyKind::kRefused:
    case KeyKind::kSuspend:
      Bell(console.terminal);
      return KeyEffect::kEdits;
    case KeyKind::kUp:
      if (keys.up == UpKey::kLeaves) return KeyEffect::kUp;
      Bell(console.terminal);
      return KeyEffect::kEdits;
    case KeyKind::kHelp:
      if (keys.help == HelpKey::kLeaves) return KeyEffect::kHelp;
      return KeyEffect::kEdits;
    case KeyKind::kRecall:
      Recall(console, line, keys);
      return KeyEffect::kEdits;
    case KeyKind::kEnter:
      return KeyEffect::kEnds;
    case KeyKind::kBreak:
      throw Interruption{Interruption::Cause::kBreak, 0};
  }
  return KeyEffect::kEdits;
}

// A typed answer line: its text, and the key that ended it.
struct TypedLine {
  std::string text;
  KeyEffect effect = KeyEffect::kEnds;
};

// Reading an answer from a keyboard: the answer line, echoed and edited as it
// is typed, until Enter (or Up or F1, where they leave it); it opens with the
// text the asking puts in it.
TypedLine ReadTypedLine(Console& console, const AnswerLineKeys& keys) {
  AnswerLine line;
  TypeText(console, line, keys.in_line);
  KeyEffect effect = KeyEffect::kEdits;
  try {
    while (effect == KeyEffect::kEdits) {
      const std::optional<Key> key = ReadAnswerKey(console);
      // A keyboard that ends (a terminal hung up) leaves the answer
      // unconfirmed: without its Enter it is not taken, whatever was typed.
      if (!key) throw Interruption{Interruption::Cause::kEndOfInput, 0};
      effect = TakeTypedKey(console, *key, line, keys);
    }
  } catch (const Interruption& interruption) {
    EndAnswerLine(console, interruption, line.text);
    throw;
  }
  return {line.text, effect};
}

// A line of text as it was read: what is shown of it, and whether it can be
// taken exactly as it stands.
struct TextLine {
  AnswerLine shown;
  bool refused = false;
  KeyEffect effect = KeyEffect::kEnds;  // Up or F1 may have left the question
};

// A character of a line of text. One that cannot enter an answer (a control
// byte, invalid UTF-8, a wide character ...) shows as '?' and refuses the line;
// so does a character past the longest answer, and what follows it is no
// longer shown.
void TakeTextCharacter(Console& console, TextLine& line, const Key& key) {
  if (line.shown.characters > kMaxAnswerLength) return;
  if (line.shown.characters == kMaxAnswerLength || key.kind != KeyKind::kCharacter)
    line.refused = true;
  TypeCharacter(console, line.shown,
                key.kind == KeyKind::kCharacter ? key.character : kUnshownCharacter);
}

// Takes one key into a line of text; true when the key ends it (Enter).
bool TakeTextKey(Console& console, const Key& key, TextLine& line) {
  if (key.kind == KeyKind::kEnter) return true;
  if (key.kind == KeyKind::kBreak) throw Interruption{Interruption::Cause::kBreak, 0};
  TakeTextCharacter(console, line, key);
  return false;
}

// Reading an answer from redirected input or the terminal's own line editing:
// the line as it stands, nothing in it edited, dropped or shortened.
TextLine ReadTextLine(Console& console) {
  TextLine line;
  try {
    for (;;) {
      const std::optional<Key> key = ReadAnswerKey(console);
      if (!key) {
        // A last line without its newline still counts.
        if (line.shown.characters > 0) return line;
        throw Interruption{Interruption::Cause::kEndOfInput, 0};
      }
      if (TakeTextKey(console, *key, line)) return line;
    }
  } catch (const Interruption& interruption) {
    EndAnswerLine(console, interruption, line.shown.text);
    throw;
  }
}

// Reading an answer from whichever input the console has. A typed line holds
// only what the keys let in, so it is never refused as a whole.
TextLine ReadAnswerLine(Console& console, const AnswerLineKeys& keys) {
  if (InputIsText(console.terminal)) return ReadTextLine(console);
  TypedLine typed = ReadTypedLine(console, keys);
  TextLine line;
  line.shown.text = std::move(typed.text);
  line.effect = typed.effect;
  return line;
}

// One asking: the prompt, the answer line, the line end. A line left with Up
// stays as it is: the page is drawn again for the question gone back to.
TextLine AskLine(Console& console, std::string_view prompt, QuestionMark question_mark,
                 const AnswerLineKeys& keys) {
  WriteAtCursor(console, prompt);
  if (question_mark == QuestionMark::kShown) WriteAtCursor(console, kQuestionMark);
  TextLine line = ReadAnswerLine(console, keys);
  if (line.effect == KeyEffect::kUp) return line;
  if (EchoesAnswers(console.terminal)) {
    LineEnd(console.screen);
    return line;
  }
  TranscriptWrite(console.terminal, line.shown.text);
  EndLine(console);
  return line;
}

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
void ReportBadAnswer(Console& console, ReadFailure failure, std::string_view reason) {
  EndLine(console);
  const std::string_view message = FailureMessage(failure);
  if (!message.empty()) {
    WriteAtCursor(console, message);
    EndLine(console);
  }
  WriteAtCursor(console, kRedoFromStart);
  EndLine(console);
  PrintLine(console, reason);
}

AskedLine Taken(std::string line, const TextRead& read) {
  AskedLine asked;
  asked.line = std::move(line);
  asked.text = read.value;
  return asked;
}

AskedLine Taken(std::string line, const IntegerRead& read) {
  AskedLine asked;
  asked.line = std::move(line);
  asked.first = read.value;
  return asked;
}

AskedLine Taken(std::string line, const IntegerPairRead& read) {
  AskedLine asked;
  asked.line = std::move(line);
  asked.first = read.first;
  asked.second = read.second;
  return asked;
}

AskedLine LeftWith(AskEnd end, std::string line) {
  AskedLine asked;
  asked.end = end;
  asked.line = std::move(line);
  return asked;
}

// Asks until the answer line gives the items `read` wants, or a key leaves it.
template <typename Reader>
AskedLine Ask(Console& console, std::string_view prompt, QuestionMark question_mark, Wanted wanted,
              const AnswerLineKeys& keys, Reader read) {
  bool said_after_reason = false;
  const auto said = [&said_after_reason](AskedLine asked) {
    asked.said_after_reason = said_after_reason;
    return asked;
  };
  for (;;) {
    TextLine line = AskLine(console, prompt, question_mark, keys);
    if (line.effect == KeyEffect::kUp)
      return said(LeftWith(AskEnd::kUp, std::move(line.shown.text)));
    if (line.effect == KeyEffect::kHelp)
      return said(LeftWith(AskEnd::kHelp, std::move(line.shown.text)));
    ReadFailure failure = ReadFailure::kRedoFromStart;
    if (!line.refused) {
      const auto result = read(line.shown.text);
      if (result.failure == ReadFailure::kNone)
        return said(Taken(std::move(line.shown.text), result));
      failure = result.failure;
    }
    ReportBadAnswer(console, failure, RedoReason(wanted, failure, line, keys.comma_reason));
    if (said_after_reason || keys.after_first_reason.empty()) continue;
    PrintLine(console, keys.after_first_reason);
    said_after_reason = true;
  }
}

}  // namespace

void AttachConsole(Console& console, int input_fd, int output_fd) {
  DetachConsole(console);
  console = Console{};
  OpenTerminal(console.terminal, input_fd, output_fd);
}

void AttachConsoleAs(Console& console, int input_fd, int output_fd, const TerminalSetup& setup) {
  DetachConsole(console);
  console = Console{};
  OpenTerminalAs(console.terminal, input_fd, output_fd, setup);
}

void DetachConsole(Console& console) {
  CloseTerminal(console.terminal, console.screen);
}

void ClearScreen(Console& console) {
  Screen& screen = console.screen;
  ClearRows(screen, screen.region_top, screen.region_bottom);
  ClearRows(screen, kScreenRows, kScreenRows);
  MoveTo(screen, screen.region_top, 1);
}

void SetPromptWindow(Console& console, int top, int bottom) {
  Screen& screen = console.screen;
  SetScrollRegion(screen, top, bottom);
  MoveTo(screen, screen.region_top, 1);
}

void ClearPromptArea(Console& console) {
  Screen& screen = console.screen;
  ClearRows(screen, screen.region_top, screen.region_bottom);
  MoveTo(screen, screen.region_top, 1);
}

void MoveCursor(Console& console, int row, int column) {
  MoveTo(console.screen, row, column);
}

void PrintText(Console& console, std::string_view text) {
  if (FitLineEnd(console.screen, CharacterCount(text))) TranscriptWrite(console.terminal, "\n");
  WriteAtCursor(console, text);
}

void PrintLine(Console& console, std::string_view text) {
  PrintText(console, text);
  EndLine(console);
}

// Setting the region leaves the cursor where it is.
void WidenScrollRegion(Console& console) {
  SetScrollRegion(console.screen, 1, kScreenRows);
}

AskedLine AskAnswer(Console& console, std::string_view prompt, QuestionMark question_mark,
                    Wanted wanted, const AnswerLineKeys& keys) {
  switch (wanted) {
    case Wanted::kText:
      return Ask(console, prompt, question_mark, wanted, keys, ReadTextAnswer);
    case Wanted::kInteger:
      return Ask(console, prompt, question_mark, wanted, keys, ReadIntegerAnswer);
    case Wanted::kIntegerPair:
      return Ask(console, prompt, question_mark, wanted, keys, ReadIntegerPairAnswer);
  }
  return {};
}

std::string AskText(Console& console, std::string_view prompt, QuestionMark question_mark) {
  return AskAnswer(console, prompt, question_mark, Wanted::kText, {}).text;
}

std::int16_t AskInteger(Console& console, std::string_view prompt, QuestionMark question_mark) {
  return AskAnswer(console, prompt, question_mark, Wanted::kInteger, {}).first;
}

std::pair<std::int16_t, std::int16_t> AskIntegerPair(Console& console, std::string_view prompt,
                                                     QuestionMark question_mark) {
  const AskedLine asked = AskAnswer(console, prompt, question_mark, Wanted::kIntegerPair, {});
  return {asked.first, asked.second};
}

void PrintAnswered(Console& console, std::string_view prompt, QuestionMark question_mark,
                   std::string_view line) {
  WriteAtCursor(console, prompt);
  if (question_mark == QuestionMark::kShown) WriteAtCursor(console, kQuestionMark);
  AnswerLine shown;
  TypeText(console, shown, line);
  TranscriptWrite(console.terminal, line);
  EndLine(console);
}

void WaitForKeyPress(Console& console) {
  Terminal& terminal = console.terminal;
  Flush(terminal, console.screen);
  std::this_thread::sleep_for(kKeyWaitPause);
  DiscardTypedAhead(terminal);
  try {
    ReadKey(terminal, console.screen);
  } catch (const Interruption&) {
    // The run is ending anyway: nothing more to wait for.
  }
}

void ReleaseScreenChanges(Console& console) {
  std::vector<ScreenChange>().swap(console.screen.changes);
  // Without the record the terminal is drawn whole, at the size it has.
  Terminal& terminal = console.terminal;
  ResizeTerminal(terminal, terminal.renderer.rows, terminal.renderer.columns);
}

bool AnswersAreTyped(Console& console) {
  return console.terminal.input_mode != InputMode::kStream;
}

bool StandardOutputIsTerminal() {
  return IsTerminalDevice(kStandardOutput);
}

bool ConsoleOutputFailed(Console& console) {
  return OutputFailed(console.terminal);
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

std::string RepeatChar(int count, char character) {
  if (count <= 0) return {};
  return std::string(static_cast<std::size_t>(count), character);
}

}  // namespace skedwiz
