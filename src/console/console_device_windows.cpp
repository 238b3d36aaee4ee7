#include "console/console_device_windows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>

#include "console/characters.h"

namespace skedwiz {
namespace {

// The sequences an xterm-like terminal sends for the keys that carry no
// character. The key grammar reads each whole and ignores it.
struct KeySequence {
  WORD virtual_key;
  std::string_view bytes;
};

constexpr KeySequence kKeySequences[] = {
    {VK_UP, "\x1b[A"},     {VK_DOWN, "\x1b[B"},  {VK_RIGHT, "\x1b[C"},   {VK_LEFT, "\x1b[D"},
    {VK_HOME, "\x1b[H"},   {VK_END, "\x1b[F"},   {VK_INSERT, "\x1b[2~"}, {VK_DELETE, "\x1b[3~"},
    {VK_PRIOR, "\x1b[5~"}, {VK_NEXT, "\x1b[6~"}, {VK_F1, "\x1bOP"},      {VK_F2, "\x1bOQ"},
    {VK_F3, "\x1bOR"},     {VK_F4, "\x1bOS"},    {VK_F5, "\x1b[15~"},    {VK_F6, "\x1b[17~"},
    {VK_F7, "\x1b[18~"},   {VK_F8, "\x1b[19~"},  {VK_F9, "\x1b[20~"},    {VK_F10, "\x1b[21~"},
    {VK_F11, "\x1b[23~"},  {VK_F12, "\x1b[24~"},
};

// A POSIX terminal's Backspace key sends DEL; the console reports BS for it,
// the byte Ctrl+H sends.
constexpr char kDelete = 0x7F;
constexpr char kEscape = 0x1B;

constexpr DWORD kAltKeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrlKeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

bool IsHighSurrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The bytes of one UTF-16 unit, joining the halves of a pair. Half a pair
// without its other half gives the bytes of that lone half, which are not
// UTF-8: the key grammar refuses them with a beep rather than the key being
// dropped unnoticed.
std::string CharacterBytes(InputRecordDecoder& decoder, wchar_t unit) {
  std::string bytes;
  if (decoder.high_surrogate != 0 && IsLowSurrogate(unit)) {
    const char32_t code =
        0x10000 + ((char32_t{decoder.high_surrogate} - 0xD800) << 10) + (char32_t{unit} - 0xDC00);
    decoder.high_surrogate = 0;
    AppendUtf8(bytes, code);
    return bytes;
  }
  if (decoder.high_surrogate != 0) AppendUtf8(bytes, decoder.high_surrogate);
  decoder.high_surrogate = 0;
  if (IsHighSurrogate(unit)) {
    decoder.high_surrogate = unit;
    return bytes;
  }
  AppendUtf8(bytes, unit);
  return bytes;
}

std::string_view SequenceOf(WORD virtual_key) {
  for (const KeySequence& key : kKeySequences)
    if (key.virtual_key == virtual_key) return key.bytes;
  return {};
}

std::string KeyDownBytes(InputRecordDecoder& decoder, const KEY_EVENT_RECORD& key) {
  if (key.wVirtualKeyCode == VK_BACK) return std::string(1, kDelete);
  const std::string_view sequence = SequenceOf(key.wVirtualKeyCode);
  if (!sequence.empty()) return std::string(sequence);
  const wchar_t unit = key.uChar.UnicodeChar;
  if (unit == 0) return {};
  std::string bytes = CharacterBytes(decoder, unit);
  // Alt with a character, as a terminal that sends Esc for Meta; AltGr (which
  // the console reports as Ctrl+Alt) just types its character.
  const bool alt = (key.dwControlKeyState & kAltKeys) != 0;
  const bool ctrl = (key.dwControlKeyState & kCtrlKeys) != 0;
  if (alt && !ctrl && !bytes.empty()) bytes.insert(bytes.begin(), kEscape);
  return bytes;
}

std::string KeyBytes(InputRecordDecoder& decoder, const KEY_EVENT_RECORD& key) {
  // A character composed with Alt and the number pad comes with the release
  // of Alt.
  if (!key.bKeyDown) {
    if (key.wVirtualKeyCode != VK_MENU || key.uChar.UnicodeChar == 0) return {};
    return CharacterBytes(decoder, key.uChar.UnicodeChar);
  }
  const std::string once = KeyDownBytes(decoder, key);
  std::string bytes;
  const WORD repeats = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  for (WORD i = 0; i < repeats; ++i) bytes += once;
  return bytes;
}

// The control handler runs on a thread of its own that the system starts; it
// only records what came and wakes the key wait, as a signal handler does.
struct ControlState {
  std::atomic<int> interruption{static_cast<int>(ConsoleInterruption::kNone)};
  HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE run_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The thread whose blocking calls a control event cancels; null for none.
  std::atomic<HANDLE> reader{nullptr};
  // That thread is in (or about to enter) a call that may be cancelled.
  std::atomic<bool> in_cancellable_call{false};
};

ControlState& TheControlState() {
  static ControlState state;
  return state;
}

// The system ends the process as soon as the handler of a close returns, and
// at the latest about five seconds after the event: the end processing gets
// most of that time.
constexpr DWORD kEndGrace = 4000;

// A control event that finds the thread about to enter its call has nothing to
// cancel yet: until the thread has taken the interruption, its call is
// cancelled again and again, for a second at most.
constexpr int kMostCancels = 100;
constexpr DWORD kCancelAgainMs = 10;

void CancelBlockedCall(ControlState& state) {
  const HANDLE reader = state.reader.load();
  if (reader == nullptr) return;
  for (int i = 0; i < kMostCancels; ++i) {
    if (state.interruption.load() == static_cast<int>(ConsoleInterruption::kNone)) return;
    if (state.in_cancellable_call.load()) CancelSynchronousIo(reader);
    Sleep(kCancelAgainMs);
  }
}

// A hang-up outranks an interruption: after it there is no key wait.
void Raise(ConsoleInterruption interruption) {
  ControlState& state = TheControlState();
  if (interruption == ConsoleInterruption::kHangUp) {
    state.interruption.store(static_cast<int>(interruption));
  } else {
    int none = static_cast<int>(ConsoleInterruption::kNone);
    state.interruption.compare_exchange_strong(none, static_cast<int>(interruption));
  }
  SetEvent(state.wake);
  CancelBlockedCall(state);
}

// Sets the mode and records the one found; false when the console refuses it.
bool SetModeRecorded(WindowsConsole& console, ConsoleUndo::Kind kind, HANDLE handle, DWORD old_mode,
                     DWORD new_mode) {
  if (new_mode != old_mode && !SetConsoleMode(handle, new_mode)) return false;
  console.undo.push_back({kind, old_mode, nullptr});
  return true;
}

void UseUtf8CodePages(WindowsConsole& console) {
  const UINT input_page = GetConsoleCP();
  if (input_page != CP_UTF8 && SetConsoleCP(CP_UTF8))
    console.undo.push_back({ConsoleUndo::Kind::kInputCodePage, input_page, nullptr});
  const UINT output_page = GetConsoleOutputCP();
  if (output_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
    console.undo.push_back({ConsoleUndo::Kind::kOutputCodePage, output_page, nullptr});
}

void Undo(WindowsConsole& console, const ConsoleUndo& undo, const ScreenRestore& screen) {
  switch (undo.kind) {
    case ConsoleUndo::Kind::kInputMode:
      SetConsoleMode(console.input, undo.value);
      return;
    case ConsoleUndo::Kind::kOutputMode:
      SetConsoleMode(console.output, undo.value);
      return;
    case ConsoleUndo::Kind::kInputCodePage:
      SetConsoleCP(undo.value);
      return;
    case ConsoleUndo::Kind::kOutputCodePage:
      SetConsoleOutputCP(undo.value);
      return;
    case ConsoleUndo::Kind::kControlHandler:
      SetConsoleCtrlHandler(OnConsoleControl, FALSE);
      return;
    case ConsoleUndo::Kind::kCursorShape: {
      const CONSOLE_CURSOR_INFO shape{undo.value, TRUE};
      SetConsoleCursorInfo(console.output, &shape);
      console.drawing.cursor = shape;
      return;
    }
    case ConsoleUndo::Kind::kCancelBlockedIo:
      StopCancellingBlockedIo();
      return;
    case ConsoleUndo::Kind::kFaultFilter:
      SetUnhandledExceptionFilter(undo.filter);
      return;
    case ConsoleUndo::Kind::kScreenModes:
      if (screen.renderer != nullptr && screen.screen != nullptr) {
        RestoreConsoleScreen(console, *screen.renderer, *screen.screen);
      } else if (screen.row_in_haste > 0) {
        RestoreConsoleInHaste(console, screen.row_in_haste);
      }
      return;
  }
}

// The console's cursor size is kept, its visibility given back as visible,
// as a POSIX terminal's is on the way out. From here on the drawing knows the
// cursor's state.
void RecordCursorShape(WindowsConsole& console) {
  CONSOLE_CURSOR_INFO shape{};
  if (!GetConsoleCursorInfo(console.output, &shape)) return;
  console.undo.push_back({ConsoleUndo::Kind::kCursorShape, shape.dwSize, nullptr});
  console.drawing.cursor = shape;
  console.drawing.cursor_known = true;
}

void NoteConsoleColours(WindowsConsole& console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console.output, &info))
    console.drawing.attributes = info.wAttributes;
}

// ---- Drawing into the buffer ----

// Which cells of the model's rows the buffer does not show as the model has them.
using StaleCells = std::array<std::bitset<kScreenColumns>, kScreenRows>;

int ShownRows(const Renderer& renderer) {
  return std::min(renderer.rows, kScreenRows);
}

// A cell as the console shows it: one UTF-16 unit. What a console cell can't
// hold as one unit, or a control, is shown as '?', as the renderer does.
wchar_t CellUnit(Cell cell) {
  if (IsPrintableAscii(cell)) return static_cast<wchar_t>(cell);
  if (cell >= 0xA0 && cell <= 0xFFFF && !(cell >= 0xD800 && cell <= 0xDFFF))
    return static_cast<wchar_t>(cell);
  return L'?';
}

COORD BufferCell(const ConsoleDrawing& drawing, int row, int column) {
  return COORD{static_cast<SHORT>(drawing.origin.X + column - 1),
               static_cast<SHORT>(drawing.origin.Y + row - 1)};
}

void WriteUnits(const WindowsConsole& console, std::wstring_view units, COORD at) {
  DWORD written = 0;
  WriteConsoleOutputCharacterW(console.output, units.data(), static_cast<DWORD>(units.size()), at,
                               &written);
}

// Columns `first` to `last` of a model row, in one call.
void WriteRun(const WindowsConsole& console, const Screen& screen, int row, int first, int last) {
  std::wstring units;
  for (int column = first; column <= last; ++column)
    units += CellUnit(screen.cells[row - 1][column - 1]);
  WriteUnits(console, units, BufferCell(console.drawing, row, first));
}

// Every stale cell of a row lies between its first and last one: writing the
// few current ones between them too costs less than a call for each run.
void WriteStaleRow(const WindowsConsole& console, const Screen& screen, int row,
                   const std::bitset<kScreenColumns>& stale) {
  if (stale.none()) return;
  int first = 1;
  while (!stale[first - 1]) ++first;
  int last = kScreenColumns;
  while (!stale[last - 1]) --last;
  WriteRun(console, screen, row, first, last);
}

// Blanks `count` cells from `at` on, in the console's own colours.
void Blank(const WindowsConsole& console, COORD at, DWORD count) {
  DWORD done = 0;
  FillConsoleOutputCharacterW(console.output, L' ', count, at, &done);
  FillConsoleOutputAttribute(console.output, console.drawing.attributes, count, at, &done);
}

// The whole window blanked, as a terminal's erase of its screen does.
void BlankWindow(const WindowsConsole& console, const Renderer& renderer) {
  for (int row = 1; row <= renderer.rows; ++row)
    Blank(console, BufferCell(console.drawing, row, 1), static_cast<DWORD>(renderer.columns));
}

// The window's top-left, where the model stands from now on.
void TakeWindowOrigin(ConsoleDrawing& drawing, const WindowsConsole& console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console.output, &info)) return;
  drawing.origin = COORD{info.srWindow.Left, info.srWindow.Top};
}

// The cursor's visibility for the length of a step's drawing: a step that
// writes more than a cell or two would otherwise show the cursor running
// across the window on a console that shows every call as it comes.
// The state is the one the program set last; a console whose cursor could not
// be read at the start is asked once.
void ShowCursor(WindowsConsole& console, bool visible) {
  ConsoleDrawing& drawing = console.drawing;
  if (!drawing.cursor_known) {
    if (!GetConsoleCursorInfo(console.output, &drawing.cursor)) return;
    drawing.cursor_known = true;
  }
  if ((drawing.cursor.bVisible != 0) == visible) return;
  drawing.cursor.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(console.output, &drawing.cursor);
}

void PlaceCursor(const WindowsConsole& console, int row, int column) {
  SetConsoleCursorPosition(console.output, BufferCell(console.drawing, row, column));
}

void PlaceModelCursor(const WindowsConsole& console, const Renderer& renderer,
                      const Screen& screen) {
  PlaceCursor(console, std::min(screen.row, ShownRows(renderer)), screen.column);
}

// Rows first..last of the buffer (model rows) moved up by `count` (less than
// their number) in one call: the rows that stay in the region move to its
// top, the last `count` become blank, rows outside never move.
void ScrollInBuffer(const WindowsConsole& console, int first, int last, int count) {
  const COORD top = BufferCell(console.drawing, first, 1);
  const COORD bottom = BufferCell(console.drawing, last, kScreenColumns);
  const SMALL_RECT region{top.X, top.Y, bottom.X, bottom.Y};
  const SMALL_RECT staying{top.X, static_cast<SHORT>(top.Y + count), bottom.X, bottom.Y};
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = console.drawing.attributes;
  ScrollConsoleScreenBufferW(console.output, &staying, &region, top, &blank);
}

// One row up: what was stale moved up with its row; the new last row is
// blank in the model and the buffer alike (a region of one row is written
// again instead).
void ShiftStaleRows(StaleCells& stale, int first, int last) {
  for (int row = first; row < last; ++row) stale[row - 1] = stale[row];
  stale[last - 1].reset();
  if (first == last) stale[last - 1].set();
}

// The scrolls of one region that the buffer has yet to be moved by. Nothing is
// written into the buffer until the log has been read, so the moves of a step
// add up: what did not change moves the same in one call as in many, and what
// changed in between is stale and written from the model anyway.
struct PendingScrolls {
  int first = 0;
  int last = 0;
  int count = 0;
};

// Scrolled by as many rows as it has or more, the region is only blanked (a
// region of one row is written again, as stale).
void MovePendingRows(const WindowsConsole& console, PendingScrolls& pending) {
  const int rows = pending.last - pending.first + 1;
  if (pending.count > 0 && pending.count < rows) {
    ScrollInBuffer(console, pending.first, pending.last, pending.count);
  } else if (pending.count > 0 && rows > 1) {
    for (int row = pending.first; row <= pending.last; ++row)
      Blank(console, BufferCell(console.drawing, row, 1), kScreenColumns);
  }
  pending = PendingScrolls{};
}

// A scroll of the model as the buffer takes it. False when the buffer cannot
// move it: a row the window does not show would come into view.
bool TakeScroll(const WindowsConsole& console, const Renderer& renderer, int first, int last,
                StaleCells& stale, PendingScrolls& pending) {
  const int shown = ShownRows(renderer);
  if (first > shown) return true;
  if (last > shown) return false;
  if (!console.drawing.scroll_in_buffer) {
    for (int row = first; row <= last; ++row) stale[row - 1].set();
    return true;
  }
  if (pending.first != first || pending.last != last) {
    MovePendingRows(console, pending);
    pending.first = first;
    pending.last = last;
  }
  ++pending.count;
  ShiftStaleRows(stale, first, last);
  return true;
}

// The model's log replayed as stale cells, the rows moved in the buffer on the
// way, one call for the scrolls of a region (later writes land on the rows as
// they are after them). False when only writing every row again brings the
// buffer to the model.
bool TakeChanges(const WindowsConsole& console, const Renderer& renderer, const Screen& screen,
                 StaleCells& stale) {
  const int shown = ShownRows(renderer);
  PendingScrolls pending;
  for (const ScreenChange& change : screen.changes) {
    switch (change.kind) {
      case ScreenChange::Kind::kPut:
        if (change.first_row <= shown) stale[change.first_row - 1].set(change.column - 1);
        break;
      case ScreenChange::Kind::kClearRows:
        for (int row = change.first_row; row <= std::min<int>(change.last_row, shown); ++row)
          stale[row - 1].set();
        break;
      case ScreenChange::Kind::kScroll:
        if (!TakeScroll(console, renderer, change.first_row, change.last_row, stale, pending))
          return false;
        break;
      case ScreenChange::Kind::kRegion:  // the program scrolls the buffer itself
        break;
    }
  }
  MovePendingRows(console, pending);
  return true;
}

std::size_t StaleRowCount(const StaleCells& stale) {
  return static_cast<std::size_t>(
      std::count_if(stale.begin(), stale.end(), [](const auto& row) { return row.any(); }));
}

// Everything the model shows, written into a blanked window.
void DrawWhole(WindowsConsole& console, Renderer& renderer, const Screen& screen) {
  TakeWindowOrigin(console.drawing, console);
  ShowCursor(console, false);
  BlankWindow(console, renderer);
  for (int row = 1; row <= ShownRows(renderer); ++row) {
    int end = kScreenColumns;
    while (end > 0 && screen.cells[row - 1][end - 1] == static_cast<Cell>(kBlank)) --end;
    if (end > 0) WriteRun(console, screen, row, 1, end);
  }
  PlaceModelCursor(console, renderer, screen);
  ShowCursor(console, true);
  console.drawing.known = true;
  renderer.redraw_all = false;
}

std::wstring Widened(std::string_view text) {
  std::wstring units;
  while (!text.empty()) {
    const Utf8Character next = FirstCharacter(text);
    units += CellUnit(next.valid ? next.character : U'?');
    text.remove_prefix(next.length);
  }
  return units;
}

// The plain form of a window too small for the screen: its rows from the
// window's top, the cursor behind the last one, as a terminal leaves it
// after the renderer's form.
void DrawTooSmall(WindowsConsole& console, Renderer& renderer, std::vector<std::string> rows) {
  TakeWindowOrigin(console.drawing, console);
  ShowCursor(console, false);
  BlankWindow(console, renderer);
  int row = 1;
  std::size_t last_length = 0;
  for (const std::string& text : rows) {
    const std::wstring units = Widened(text);
    WriteUnits(console, units, BufferCell(console.drawing, row, 1));
    last_length = units.size();
    ++row;
  }
  const int last_row = std::max(static_cast<int>(rows.size()), 1);
  const int column = std::min(static_cast<int>(last_length) + 1, std::max(renderer.columns, 1));
  PlaceCursor(console, last_row, column);
  ShowCursor(console, true);
  renderer.too_small_rows = std::move(rows);
  renderer.redraw_all = false;
  // Once the window is large again, everything is drawn afresh.
  console.drawing.known = false;
}

class ConsoleBufferScreen final : public ScreenBackEnd {
 public:
  explicit ConsoleBufferScreen(WindowsConsole& console) : console_(console) {}
  void Draw(Renderer& renderer, const Screen& screen, std::string&) override {
    DrawOnConsole(console_, renderer, screen);
  }
  void Restore(Renderer& renderer, const Screen& screen, std::string&) override {
    RestoreConsoleScreen(console_, renderer, screen);
  }

 private:
  WindowsConsole& console_;
};

// WriteConsoleW takes a bounded count at a time; a piece never ends between
// the halves of a pair.
constexpr std::size_t kMostUnitsPerWrite = 8192;

}  // namespace

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Raise(ConsoleInterruption::kInterrupt);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      Raise(ConsoleInterruption::kHangUp);
      WaitForSingleObject(TheControlState().run_ended, kEndGrace);
      return TRUE;
    default:
      return FALSE;
  }
}

InputRecordBytes BytesOfInputRecord(InputRecordDecoder& decoder, const INPUT_RECORD& record) {
  switch (record.EventType) {
    case KEY_EVENT:
      return {KeyBytes(decoder, record.Event.KeyEvent), false};
    case WINDOW_BUFFER_SIZE_EVENT:
      return {"", true};
    default:  // mouse, focus and menu events
      return {};
  }
}

DWORD RawInputMode(DWORD mode) {
  mode &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                              ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  return mode | ENABLE_WINDOW_INPUT;
}

DWORD ScreenOutputMode(DWORD mode) {
  return mode | ENABLE_PROCESSED_OUTPUT;
}

bool EnterConsoleModes(WindowsConsole& console, HANDLE input, HANDLE output) {
  console.input = input;
  console.output = output;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  if (!GetConsoleMode(input, &input_mode) || !GetConsoleMode(output, &output_mode)) return false;
  TheControlState();  // its events exist before the handler can run
  if (SetConsoleCtrlHandler(OnConsoleControl, TRUE))
    console.undo.push_back({ConsoleUndo::Kind::kControlHandler, 0, nullptr});
  if (!SetModeRecorded(console, ConsoleUndo::Kind::kInputMode, input, input_mode,
                       RawInputMode(input_mode)))
    return false;
  // Without processed output only the beep is lost: the screen is drawn all the same.
  SetModeRecorded(console, ConsoleUndo::Kind::kOutputMode, output, output_mode,
                  ScreenOutputMode(output_mode));
  UseUtf8CodePages(console);
  PrepareConsoleDrawing(console);
  return true;
}

void PrepareConsoleDrawing(WindowsConsole& console) {
  console.drawing = ConsoleDrawing{};
  NoteConsoleColours(console);
  RecordCursorShape(console);
}

void GiveBackConsoleModes(WindowsConsole& console, const ScreenRestore& screen) {
  for (auto undo = console.undo.rbegin(); undo != console.undo.rend(); ++undo)
    Undo(console, *undo, screen);
  console.undo.clear();
}

LPTOP_LEVEL_EXCEPTION_FILTER PreviousFaultFilter(const WindowsConsole& console) {
  for (const ConsoleUndo& undo : console.undo)
    if (undo.kind == ConsoleUndo::Kind::kFaultFilter) return undo.filter;
  return nullptr;
}

ConsoleRead ReadConsoleBytes(WindowsConsole& console, DWORD timeout_ms) {
  ControlState& state = TheControlState();
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    ConsoleRead read;
    read.interruption = TakeConsoleInterruption();
    if (read.interruption != ConsoleInterruption::kNone) return read;
    DWORD remaining = INFINITE;
    if (timeout_ms != INFINITE) {
      const ULONGLONG elapsed = GetTickCount64() - start;
      remaining = elapsed >= timeout_ms ? 0 : static_cast<DWORD>(timeout_ms - elapsed);
    }
    const HANDLE waits[] = {console.input, state.wake};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, remaining);
    if (woke == WAIT_OBJECT_0 + 1) {
      ResetEvent(state.wake);
      continue;
    }
    if (woke == WAIT_TIMEOUT) return read;
    if (woke != WAIT_OBJECT_0) {
      read.failed = true;
      return read;
    }
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(console.input, records, 64, &count)) {
      read.failed = true;
      return read;
    }
    for (DWORD i = 0; i < count; ++i) {
      const InputRecordBytes got = BytesOfInputRecord(console.decoder, records[i]);
      read.bytes += got.bytes;
      read.resized = read.resized || got.resized;
    }
    if (!read.bytes.empty() || read.resized) return read;
  }
}

ConsoleInterruption TakeConsoleInterruption() {
  return static_cast<ConsoleInterruption>(
      TheControlState().interruption.exchange(static_cast<int>(ConsoleInterruption::kNone)));
}

void ConsoleRunEnded() {
  SetEvent(TheControlState().run_ended);
}

void CancelBlockedIoOnControl() {
  StopCancellingBlockedIo();
  HANDLE thread = nullptr;
  // GetCurrentThread gives a stand-in that means the caller's thread: the
  // handler's thread needs a real handle of this one.
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                       THREAD_TERMINATE, FALSE, 0))
    return;
  TheControlState().reader.store(thread);
}

void StopCancellingBlockedIo() {
  if (const HANDLE thread = TheControlState().reader.exchange(nullptr)) CloseHandle(thread);
}

CancellableCall::CancellableCall() {
  TheControlState().in_cancellable_call.store(true);
}

CancellableCall::~CancellableCall() {
  TheControlState().in_cancellable_call.store(false);
}

ConsoleSize ConsoleWindowSize(const WindowsConsole& console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console.output, &info)) return {};
  return {info.srWindow.Bottom - info.srWindow.Top + 1,
          info.srWindow.Right - info.srWindow.Left + 1};
}

void DrawOnConsole(WindowsConsole& console, Renderer& renderer, const Screen& screen) {
  if (TooSmall(renderer)) {
    std::vector<std::string> rows = TooSmallRows(renderer, screen);
    if (renderer.redraw_all || rows != renderer.too_small_rows)
      DrawTooSmall(console, renderer, std::move(rows));
    return;
  }
  renderer.too_small_rows.clear();
  if (!console.drawing.known || renderer.redraw_all) {
    DrawWhole(console, renderer, screen);
    return;
  }
  StaleCells stale;
  // Scrolls move the rows at once; whether to hide the cursor is decided
  // before anything moves.
  const bool scrolls = std::any_of(
      screen.changes.begin(), screen.changes.end(),
      [](const ScreenChange& change) { return change.kind == ScreenChange::Kind::kScroll; });
  if (scrolls) ShowCursor(console, false);
  if (!TakeChanges(console, renderer, screen, stale)) {
    DrawWhole(console, renderer, screen);
    return;
  }
  const bool hide = !scrolls && StaleRowCount(stale) > 1;
  if (hide) ShowCursor(console, false);
  for (int row = 1; row <= ShownRows(renderer); ++row)
    WriteStaleRow(console, screen, row, stale[row - 1]);
  PlaceModelCursor(console, renderer, screen);
  if (scrolls || hide) ShowCursor(console, true);
}

void RestoreConsoleScreen(WindowsConsole& console, const Renderer& renderer, const Screen& screen) {
  if (TooSmall(renderer)) {
    const int shown = static_cast<int>(renderer.too_small_rows.size());
    PlaceCursor(console, std::min(shown + 1, std::max(renderer.rows, 1)), 1);
  } else {
    PlaceModelCursor(console, renderer, screen);
  }
  ShowCursor(console, true);
}

// Set visible whatever the program knows of it: a fault may have come in the
// middle of a step.
void RestoreConsoleInHaste(WindowsConsole& console, int row) {
  PlaceCursor(console, std::max(row, 0) + 1, 1);
  console.drawing.cursor_known = false;
  ShowCursor(console, true);
}

std::unique_ptr<ScreenBackEnd> NewConsoleBufferScreen(WindowsConsole& console) {
  return std::make_unique<ConsoleBufferScreen>(console);
}

bool WriteConsoleBytes(const WindowsConsole& console, std::string_view bytes) {
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return false;
  std::wstring text(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), units);
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t piece = std::min(text.size() - done, kMostUnitsPerWrite);
    if (done + piece < text.size() && IsHighSurrogate(text[done + piece - 1])) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(console.output, text.data() + done, static_cast<DWORD>(piece), &written,
                       nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

}  // namespace skedwiz
