// What the terminal does the same way on every platform: the modes picked from
// the descriptors, the key loop and acting on what the device saw, the step's
// drawing through the screen back-end, the giving back of the screen and the
// transcript. The device's own calls are the platform's (terminal_device.h).
#include "console/terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/terminal_capability.h"
#include "console/terminal_device.h"

namespace skedwiz {
namespace {

// A terminal that does not know its size (a serial line) is taken as the classic one.
constexpr int kDefaultRows = 24;
constexpr int kDefaultColumns = 80;
// Bytes read this soon after the last ones came with them: the pieces of one
// key or reply that a terminal wrote at once. A person's next key comes later.
constexpr std::chrono::milliseconds kTogetherWithin{10};
// The number POSIX gives the signal a broken pipe sends, so that the exit
// status is 128 + n on every platform.
constexpr int kBrokenPipeSignal = 13;

void AskSize(const Terminal& terminal, int& rows, int& columns) {
  const TerminalSize size = AskDeviceSize(terminal);
  rows = size.rows > 0 ? size.rows : kDefaultRows;
  columns = size.columns > 0 ? size.columns : kDefaultColumns;
}

void StartScreen(Terminal& terminal, const TerminalSetup& setup) {
  int rows = setup.rows;
  int columns = setup.columns;
  terminal.size_from_device = rows <= 0 || columns <= 0;
  if (terminal.size_from_device) AskSize(terminal, rows, columns);
  terminal.renderer = NewRenderer(rows, columns);
  terminal.renderer.characters = setup.characters;
  terminal.screen_back_end = OpenScreenBackEnd(terminal);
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
  if (terminal.size_from_device) AskSize(terminal, rows, columns);
  ResizeTerminal(terminal, rows, columns);
}

// The terminal shows something the program did not draw: its size asked again
// and everything drawn at the next flush.
void ForgetShownScreen(Terminal& terminal) {
  if (terminal.output_mode == OutputMode::kScreen) TakeNewSize(terminal);
}

// A transcript that can't be written is said once, on standard error: a script
// that throws the transcript away must still learn that it was lost.
void SayOutputFailed(int error) {
  std::fprintf(stderr, "skedwiz: standard output: %s\n", std::strerror(error));
  std::fflush(stderr);
}

void TakeOutputResult(Terminal& terminal, const OutputResult& result) {
  if (result.state == OutputState::kFailed && terminal.output_mode != OutputMode::kTranscript) {
    // A terminal that fails its writes is gone (a hang-up): its end comes as
    // the signal that says so.
    terminal.output_state = OutputState::kAbandoned;
    return;
  }
  terminal.output_state = result.state;
  if (result.state == OutputState::kFailed) SayOutputFailed(result.error);
}

// The screen given back: its last changes and the undo of its modes, in one
// write, whichever way the program leaves the terminal (a close, a stop). A
// device that draws itself gives its modes back also when the output no
// longer works; bytes go only to a working output.
void GiveBackScreen(Terminal& terminal, const Screen& screen) {
  if (terminal.output_mode != OutputMode::kScreen) return;
  const bool working = terminal.output_state == OutputState::kWorking;
  if (working) terminal.screen_back_end->Draw(terminal.renderer, screen, terminal.output);
  terminal.screen_back_end->Restore(terminal.renderer, screen, terminal.output);
  if (working) terminal.output_state = WriteOutput(terminal, terminal.output).state;
  terminal.output.clear();
}

// Ctrl+Z: the terminal as it was, the program stopped; taken back and drawn
// again when it is continued.
void Suspend(Terminal& terminal, Screen& screen) {
  Flush(terminal, screen);
  GiveBackScreen(terminal, screen);
  screen.changes.clear();
  SuspendDevice(terminal);
  ForgetShownScreen(terminal);
  Flush(terminal, screen);
}

// A new size is taken before the step is drawn, so the step is drawn once, at
// the size the terminal has.
void TakeResize(Terminal& terminal, const DeviceEvents& events) {
  if (events.resized && terminal.output_mode == OutputMode::kScreen) TakeNewSize(terminal);
}

// Acts on the rest of what the device saw; a run-ending event is thrown.
void ActOnDeviceEvents(Terminal& terminal, Screen& screen, const DeviceEvents& events) {
  if (terminal.output_state == OutputState::kReaderGone) {
    // Nobody reads the transcript any more: the run ends as the broken pipe
    // would have ended it, but through the end processing, so no line is lost.
    throw Interruption{Interruption::Cause::kSignal, kBrokenPipeSignal};
  }
  if (events.ending_signal != 0)
    throw Interruption{Interruption::Cause::kSignal, events.ending_signal};
  if (events.interrupted) throw Interruption{Interruption::Cause::kBreak, 0};
  if (events.stop_asked) Suspend(terminal, screen);
  if (events.continued) {
    TakeBackDevice(terminal);
    ForgetShownScreen(terminal);
    Flush(terminal, screen);
  }
}

// Turns a decoded key into the key the console gets; false when it gives none
// (Ctrl+Z stopped the program).
bool Accept(Terminal& terminal, Screen& screen, const Key& decoded, Key& key) {
  if (decoded.kind != KeyKind::kSuspend) {
    key = decoded;
    return true;
  }
  if (terminal.can_suspend) {
    Suspend(terminal, screen);
    return false;
  }
  key = Key{KeyKind::kRefused};
  return true;
}

// The bytes just read, with whether they came apart from the ones before.
void TakeInput(Terminal& terminal) {
  const auto now = std::chrono::steady_clock::now();
  const Arrival arrival =
      now - terminal.last_read > kTogetherWithin ? Arrival::kApart : Arrival::kTogether;
  terminal.last_read = now;
  PushBytes(terminal.decoder, terminal.input, arrival);
}

// Inside a sequence, from a terminal, the wait for its next byte is short.
int InputTimeout(const Terminal& terminal) {
  const bool timed = InSequence(terminal.decoder) && terminal.input_mode != InputMode::kStream;
  return timed ? kSequenceTimeoutMs : -1;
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
  terminal.renderer.characters = setup.characters;
  terminal.decoder.input =
      setup.input_mode == InputMode::kRaw ? KeyInput::kKeyboard : KeyInput::kText;
  const bool can_stop = OpenDevice(terminal);
  terminal.can_suspend = can_stop && setup.input_mode == InputMode::kRaw;
  if (setup.output_mode == OutputMode::kScreen) StartScreen(terminal, setup);
}

void CloseTerminal(Terminal& terminal, Screen& screen) {
  // What a transcript still holds goes out while the device is as the run had
  // it; on a screen the last changes go out in one write with the giving back
  // of its modes, at the size the terminal has now.
  if (terminal.output_mode == OutputMode::kScreen && terminal.device) {
    TakeResize(terminal, TakeDeviceEvents(terminal));
    GiveBackScreen(terminal, screen);
    screen.changes.clear();
  } else {
    Flush(terminal, screen);
  }
  CloseDevice(terminal);
  terminal.screen_back_end.reset();
  // Nothing is drawn or read any more.
  terminal.output_mode = OutputMode::kNone;
  terminal.end_of_input = true;
}

// The step's drawing: what changed on the screen and the step's other output,
// handed to the device in one piece.
void Flush(Terminal& terminal, Screen& screen) {
  // With no output at all nothing takes the changes: they stay in the model's
  // log for whoever attached the console that way to read (the benchmark does).
  if (terminal.output_mode == OutputMode::kNone) return;
  if (terminal.output_mode == OutputMode::kScreen) UpdateEmergencyRestore(terminal, screen);
  if (terminal.output_state == OutputState::kWorking) {
    if (terminal.output_mode == OutputMode::kScreen)
      terminal.screen_back_end->Draw(terminal.renderer, screen, terminal.output);
    TakeOutputResult(terminal, WriteOutput(terminal, terminal.output));
  }
  terminal.output.clear();
  screen.changes.clear();
}

// Each turn takes one look at what the device saw: a new size is taken before
// the step is drawn, the rest acted on after it. The step is drawn before the
// first wait, and again only at a new size.
std::optional<Key> ReadKey(Terminal& terminal, Screen& screen) {
  for (bool first_turn = true;; first_turn = false) {
    const DeviceEvents events = TakeDeviceEvents(terminal);
    TakeResize(terminal, events);
    if (first_turn || events.resized) Flush(terminal, screen);
    ActOnDeviceEvents(terminal, screen, events);
    Key decoded;
    Key key;
    if (NextKey(terminal.decoder, decoded)) {
      if (Accept(terminal, screen, decoded, key)) return key;
      continue;
    }
    if (terminal.end_of_input) {
      if (EndSequence(terminal.decoder, decoded) && Accept(terminal, screen, decoded, key))
        return key;
      return std::nullopt;
    }
    switch (WaitForInput(terminal, InputTimeout(terminal), terminal.input)) {
      case InputWait::kBytes:
        TakeInput(terminal);
        break;
      case InputWait::kTimedOut:
        if (EndSequence(terminal.decoder, decoded) && Accept(terminal, screen, decoded, key))
          return key;
        break;
      case InputWait::kEnded:
        terminal.end_of_input = true;
        break;
      case InputWait::kWoken:
        break;
    }
  }
}

void Bell(Terminal& terminal) {
  if (terminal.output_mode == OutputMode::kScreen) terminal.output.push_back(kBell);
}

void TranscriptWrite(Terminal& terminal, std::string_view text) {
  if (terminal.output_mode == OutputMode::kTranscript) terminal.output.append(text);
}

void DiscardTypedAhead(Terminal& terminal) {
  // Redirected input is the script of answers: nothing of it is thrown away.
  if (terminal.input_mode == InputMode::kStream) return;
  DiscardDeviceInput(terminal);
  DiscardPending(terminal.decoder);
}

bool EchoesAnswers(const Terminal& terminal) {
  return terminal.echoes_answers;
}

bool InputIsText(const Terminal& terminal) {
  return terminal.decoder.input == KeyInput::kText;
}

bool IsInteractive(const Terminal& terminal) {
  return terminal.input_mode == InputMode::kRaw && terminal.output_mode == OutputMode::kScreen;
}

bool OutputFailed(const Terminal& terminal) {
  return terminal.output_state == OutputState::kFailed;
}

void ResizeTerminal(Terminal& terminal, int rows, int columns) {
  ForgetTerminal(terminal.renderer, rows, columns);
}

}  // namespace skedwiz
