// What the terminal does the same way on every platform: the modes picked from
// the descriptors, the step's output buffer, the transcript and the driving of
// the renderer. The device's own calls are in the platform's file.
#include "console/terminal.h"

#include <algorithm>

#include "console/terminal_capability.h"

namespace skedwiz {
namespace {

void StartScreen(Terminal& terminal, const TerminalSetup& setup) {
  int rows = setup.rows;
  int columns = setup.columns;
  terminal.size_from_device = rows <= 0 || columns <= 0;
  if (terminal.size_from_device) AskTerminalSize(terminal, rows, columns);
  terminal.renderer = NewRenderer(rows, columns);
  terminal.renderer.characters = setup.characters;
  terminal.emergency_row = 0;
  PrepareEmergencyRestore(terminal, EmergencyRestore(1));
}

// The restore in haste leaves the cursor under the screen's last drawn row.
// Prepared again only when that row changes, not on every key.
void UpdateEmergencyRestore(Terminal& terminal, const Screen& screen) {
  const int row = std::min(screen.row, std::max(terminal.renderer.rows, 1));
  if (row == terminal.emergency_row) return;
  terminal.emergency_row = row;
  PrepareEmergencyRestore(terminal, EmergencyRestore(row));
}

void TakeNewSize(Terminal& terminal) {
  int rows = terminal.renderer.rows;
  int columns = terminal.renderer.columns;
  if (terminal.size_from_device) AskTerminalSize(terminal, rows, columns);
  ResizeTerminal(terminal, rows, columns);
}

// Printable ASCII always; in a UTF-8 locale also every character that takes
// exactly one column. Wide and zero-width ones would put the screen and the
// model out of step.
bool EntersAnswer(const Terminal& terminal, char32_t character) {
  if (IsPrintableAscii(character)) return true;
  return terminal.characters == CharacterSet::kUtf8 && TakesOneColumn(character);
}

}  // namespace

void OpenTerminal(Terminal& terminal, int input_fd, int output_fd) {
  TerminalSetup setup;
  setup.characters = LocaleCharacterSet();
  // A terminal that can't draw the screen gets the plain transcript, with its
  // own line editing, as if the output were redirected.
  const bool output_is_terminal =
      output_fd >= 0 && IsTerminalDevice(output_fd) && TerminalCanDrawScreen(output_fd);
  const bool input_is_terminal = input_fd >= 0 && IsTerminalDevice(input_fd);
  if (output_fd < 0) {
    setup.output_mode = OutputMode::kNone;
  } else {
    setup.output_mode = output_is_terminal ? OutputMode::kScreen : OutputMode::kTranscript;
  }
  if (!input_is_terminal) {
    setup.input_mode = InputMode::kStream;
  } else {
    setup.input_mode = output_is_terminal ? InputMode::kRaw : InputMode::kCanonical;
  }
  OpenTerminalAs(terminal, input_fd, output_fd, setup);
  terminal.echoes_answers =
      setup.input_mode == InputMode::kCanonical && output_fd >= 0 && IsTerminalDevice(output_fd);
}

void OpenTerminalAs(Terminal& terminal, int input_fd, int output_fd, const TerminalSetup& setup) {
  terminal = Terminal{};
  terminal.input_fd = input_fd;
  terminal.output_fd = output_fd;
  terminal.input_mode = setup.input_mode;
  terminal.output_mode = setup.output_mode;
  terminal.characters = setup.characters;
  terminal.decoder.input =
      setup.input_mode == InputMode::kRaw ? KeyInput::kKeyboard : KeyInput::kText;
  OpenDevice(terminal, setup);
  if (setup.output_mode == OutputMode::kScreen) StartScreen(terminal, setup);
}

void CloseTerminal(Terminal& terminal, Screen& screen) {
  // The last changes go out in one write with the restoring of the screen modes.
  DrawChanges(terminal, screen);
  CloseDevice(terminal, screen);
  SendOutput(terminal);
  // Nothing is drawn or read any more.
  terminal.output_mode = OutputMode::kNone;
  terminal.end_of_input = true;
}

void DrawChanges(Terminal& terminal, Screen& screen) {
  // With no output at all nothing takes the changes: they stay in the model's
  // log for whoever attached the console that way to read (the benchmark does).
  if (terminal.output_mode == OutputMode::kNone) return;
  if (terminal.output_mode == OutputMode::kScreen) {
    if (TakeResizeNotice()) TakeNewSize(terminal);
    PresentChanges(terminal, screen);
    UpdateEmergencyRestore(terminal, screen);
  }
  screen.changes.clear();
}

void SendOutput(Terminal& terminal) {
  if (terminal.output.empty()) return;
  if (terminal.output_fd >= 0 && terminal.output_mode != OutputMode::kNone)
    WriteToDevice(terminal, terminal.output);
  terminal.output.clear();
}

void SendScreenRestore(Terminal& terminal, const Screen& screen) {
  RenderRestore(terminal.renderer, screen, terminal.output);
  SendOutput(terminal);
}

void ForgetShownScreen(Terminal& terminal) {
  if (terminal.output_mode == OutputMode::kScreen) TakeNewSize(terminal);
}

void Flush(Terminal& terminal, Screen& screen) {
  DrawChanges(terminal, screen);
  SendOutput(terminal);
}

void Bell(Terminal& terminal) {
  if (terminal.output_mode == OutputMode::kScreen) terminal.output.push_back(kBell);
}

bool EchoesAnswers(const Terminal& terminal) {
  return terminal.echoes_answers;
}

void TranscriptWrite(Terminal& terminal, std::string_view text) {
  if (terminal.output_mode == OutputMode::kTranscript) terminal.output.append(text);
}

bool InputIsText(const Terminal& terminal) {
  return terminal.decoder.input == KeyInput::kText;
}

bool IsInteractive(const Terminal& terminal) {
  return terminal.input_mode == InputMode::kRaw && terminal.output_mode == OutputMode::kScreen;
}

void ResizeTerminal(Terminal& terminal, int rows, int columns) {
  ForgetTerminal(terminal.renderer, rows, columns);
}

Key KeyForAnswerLine(const Terminal& terminal, const Key& decoded) {
  if (decoded.kind == KeyKind::kCharacter && !EntersAnswer(terminal, decoded.character))
    return Key{KeyKind::kRefused};
  // While the terminal is too small to show the screen, an answer cannot be
  // seen: typed editing keys are refused until it grows. Lines of redirected
  // input are no one's typing and are taken as they stand.
  if (terminal.output_mode == OutputMode::kScreen && TooSmall(terminal.renderer) &&
      !InputIsText(terminal) && IsEditingKey(decoded.kind))
    return Key{KeyKind::kRefused};
  return decoded;
}

}  // namespace skedwiz
