// The screen model drawn into a console's buffer with the buffer's own calls,
// read back cell by cell: the cursor, scrolls of the prompt window, a buffer
// larger than its window and a window too small for the screen.
//
// These tests need a console: under Wine a program gets one only on a
// terminal, so the Wine tests run this program in a tmux pane. Each test
// draws into a screen buffer of its own, which is never shown, so the pane's
// own screen does not matter.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_device_windows.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace skedwiz {
namespace {

constexpr WORD kColours = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

// A screen buffer of the console's, `columns` x `rows` with a window of
// `window_columns` x `window_rows` whose top row is `window_top`.
class ScreenBuffer {
 public:
  ScreenBuffer(int columns, int rows, int window_columns, int window_rows, int window_top = 0) {
    handle_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE)
      Resize(columns, rows, window_columns, window_rows, window_top);
  }
  ~ScreenBuffer() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;

  HANDLE handle() const { return handle_; }

  void Resize(int columns, int rows, int window_columns, int window_rows,
              int window_top = 0) const {
    // A window is never larger than its buffer: shrink it first, then size the buffer.
    const SMALL_RECT tiny{0, 0, 0, 0};
    SetConsoleWindowInfo(handle_, TRUE, &tiny);
    SetConsoleScreenBufferSize(handle_,
                               COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
    const SMALL_RECT window{0, static_cast<SHORT>(window_top),
                            static_cast<SHORT>(window_columns - 1),
                            static_cast<SHORT>(window_top + window_rows - 1)};
    SetConsoleWindowInfo(handle_, TRUE, &window);
  }

  CONSOLE_SCREEN_BUFFER_INFO Info() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(handle_, &info);
    return info;
  }

  // The first `width` cells of buffer row `row` (from 0; all of it when 0),
  // trailing blanks dropped; ASCII is all these tests write.
  std::string Row(int row, int width = 0) const {
    if (width == 0) width = Info().dwSize.X;
    std::wstring units(static_cast<std::size_t>(width), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(handle_, units.data(), static_cast<DWORD>(width),
                                COORD{0, static_cast<SHORT>(row)}, &read);
    std::string text;
    for (DWORD i = 0; i < read; ++i) text += units[i] < 0x80 ? static_cast<char>(units[i]) : '?';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // Fills every cell of the buffer with `unit`, as something shown before.
  void Fill(wchar_t unit) const {
    const COORD size = Info().dwSize;
    DWORD done = 0;
    FillConsoleOutputCharacterW(handle_, unit, static_cast<DWORD>(size.X * size.Y), COORD{0, 0},
                                &done);
  }

  bool CursorVisible() const {
    CONSOLE_CURSOR_INFO shape{};
    GetConsoleCursorInfo(handle_, &shape);
    return shape.bVisible != 0;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The model's rows as text, trailing blanks dropped.
std::string ModelRow(const Screen& screen, int row) {
  std::string text = RowText(screen, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct Drawn {
  WindowsConsole console;
  Renderer renderer;
};

Drawn StartDrawing(const ScreenBuffer& buffer) {
  Drawn drawn;
  drawn.console.output = buffer.handle();
  PrepareConsoleDrawing(drawn.console);
  const CONSOLE_SCREEN_BUFFER_INFO info = buffer.Info();
  drawn.renderer = NewRenderer(info.srWindow.Bottom - info.srWindow.Top + 1,
                               info.srWindow.Right - info.srWindow.Left + 1);
  return drawn;
}

void Draw(Drawn& drawn, Screen& screen) {
  DrawOnConsole(drawn.console, drawn.renderer, screen);
  screen.changes.clear();
}

// The screen as the program lays it out: the banner near the foot, the
// prompt window rows 3 to 18.
void WriteBannerAndWindow(Screen& screen) {
  ClearRows(screen, 1, 25);
  MoveTo(screen, 19, 1);
  WriteText(screen, std::string(79, '*'));
  for (int row = 20; row <= 23; ++row) {
    MoveTo(screen, row, 1);
    WriteText(screen, "banner line " + std::to_string(row - 19));
  }
  SetScrollRegion(screen, 3, 18);
}

// Every row the window shows holds what the model has there; `top` is the
// buffer row under the model's first one.
// `width`: the window's, whose columns right of the model are blank.
void ExpectModelShown(const ScreenBuffer& buffer, const Screen& screen, int top, int shown_rows,
                      int width = 0) {
  for (int row = 1; row <= shown_rows; ++row)
    EXPECT_EQ(buffer.Row(top + row - 1, width), ModelRow(screen, row)) << "row " << row;
}

void ExpectCursorAt(const ScreenBuffer& buffer, int row, int column) {
  const COORD cursor = buffer.Info().dwCursorPosition;
  EXPECT_EQ(cursor.Y + 1, row);
  EXPECT_EQ(cursor.X + 1, column);
  EXPECT_TRUE(buffer.CursorVisible());
}

// ---- Counting the drawing's calls to the console ----

// The calls made through this program's import table to one function of the
// console's API, counted while an ImportCounter for it lives: its entry in the
// table points at a counting stand-in that calls the real function.
struct CallCounts {
  int scrolls = 0;
  int cursor_reads = 0;
  int cursor_writes = 0;
};
CallCounts g_calls;

decltype(&ScrollConsoleScreenBufferW) g_real_scroll = nullptr;
decltype(&GetConsoleCursorInfo) g_real_cursor_read = nullptr;
decltype(&SetConsoleCursorInfo) g_real_cursor_write = nullptr;

BOOL WINAPI CountedScroll(HANDLE output, const SMALL_RECT* rows, const SMALL_RECT* clip, COORD to,
                          const CHAR_INFO* fill) {
  ++g_calls.scrolls;
  return g_real_scroll(output, rows, clip, to, fill);
}

BOOL WINAPI CountedCursorRead(HANDLE output, PCONSOLE_CURSOR_INFO shape) {
  ++g_calls.cursor_reads;
  return g_real_cursor_read(output, shape);
}

BOOL WINAPI CountedCursorWrite(HANDLE output, const CONSOLE_CURSOR_INFO* shape) {
  ++g_calls.cursor_writes;
  return g_real_cursor_write(output, shape);
}

// The slot of the import table that holds the address of `name`; null when the
// program imports no such function by name.
ULONG_PTR* ImportSlot(const char* name) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (library->OriginalFirstThunk == 0) continue;  // no names kept beside the addresses
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) == 0)
        return &slots->u1.Function;
    }
  }
  return nullptr;
}

bool SetSlot(ULONG_PTR* slot, ULONG_PTR value) {
  DWORD protection = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return true;
}

template <typename Function>
class ImportCounter {
 public:
  ImportCounter(const char* name, Function counted, Function& real) : slot_(ImportSlot(name)) {
    if (slot_ == nullptr) return;
    real = reinterpret_cast<Function>(*slot_);
    old_ = *slot_;
    if (!SetSlot(slot_, reinterpret_cast<ULONG_PTR>(counted))) slot_ = nullptr;
  }
  ~ImportCounter() {
    if (slot_ != nullptr) SetSlot(slot_, old_);
  }
  ImportCounter(const ImportCounter&) = delete;
  ImportCounter& operator=(const ImportCounter&) = delete;
  bool counting() const { return slot_ != nullptr; }

 private:
  ULONG_PTR* slot_ = nullptr;
  ULONG_PTR old_ = 0;
};

class ConsoleDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode))
      GTEST_SKIP() << "no console: run this program on a terminal (the Wine tests do)";
  }
};

TEST_F(ConsoleDrawing, TheCursorStandsWhereTheModelHasIt) {
  struct Case {
    std::string what;
    std::string text;  // written from row 5, column 1
    int row;
    int column;
  };
  const std::vector<Case> cases = {
      {"behind a prompt", "Enter the days? ", 5, 17},
      {"waiting at the end of a full row", std::string(80, 'x'), 5, 80},
      {"behind a wrapped text", std::string(85, 'y'), 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenBuffer buffer(80, 25, 80, 25);
    ASSERT_NE(buffer.handle(), INVALID_HANDLE_VALUE);
    Drawn drawn = StartDrawing(buffer);
    Screen screen;
    MoveTo(screen, 5, 1);
    WriteText(screen, c.text);
    Draw(drawn, screen);
    ExpectModelShown(buffer, screen, 0, 25);
    ExpectCursorAt(buffer, c.row, c.column);
  }
}

// Line ends on the prompt window's last row scroll rows 3 to 18 only, moved in
// the buffer or written again: the buffer shows the model either way, the
// banner and the rows above the window untouched.
TEST_F(ConsoleDrawing, ScrollsStayInsideThePromptWindow) {
  for (const bool in_buffer : {true, false}) {
    SCOPED_TRACE(in_buffer ? "moved in the buffer" : "rows written again");
    ScreenBuffer buffer(80, 25, 80, 25);
    ASSERT_NE(buffer.handle(), INVALID_HANDLE_VALUE);
    Drawn drawn = StartDrawing(buffer);
    drawn.console.drawing.scroll_in_buffer = in_buffer;
    Screen screen;
    WriteBannerAndWindow(screen);
    MoveTo(screen, 1, 1);
    WriteText(screen, "above the window");
    MoveTo(screen, 3, 1);
    Draw(drawn, screen);
    // Several steps, each with scrolls and text written after them.
    for (int step = 0; step < 4; ++step) {
      for (int line = 0; line < 7; ++line) {
        WriteText(screen, "step " + std::to_string(step) + " line " + std::to_string(line));
        LineEnd(screen);
      }
      WriteText(screen, "Answer? ");
      Draw(drawn, screen);
      ExpectModelShown(buffer, screen, 0, 25);
      ExpectCursorAt(buffer, screen.row, screen.column);
    }
    EXPECT_EQ(buffer.Row(0), "above the window");
    EXPECT_EQ(buffer.Row(18), std::string(79, '*'));
    EXPECT_EQ(buffer.Row(22), "banner line 4");
  }
}

// A buffer larger than its window, scrolled down: the model stands at the
// window's top-left, the rows above the window and the columns right of the
// model are left to what the window does not show.
TEST_F(ConsoleDrawing, TheModelStandsAtTheTopLeftOfTheWindow) {
  ScreenBuffer buffer(120, 100, 100, 30, 40);
  ASSERT_NE(buffer.handle(), INVALID_HANDLE_VALUE);
  buffer.Fill(L'#');
  Drawn drawn = StartDrawing(buffer);
  Screen screen;
  WriteBannerAndWindow(screen);
  MoveTo(screen, 3, 1);
  WriteText(screen, "Enter the days? ");
  Draw(drawn, screen);
  ExpectModelShown(buffer, screen, 40, 25, 100);
  // The whole window was blanked first, as a terminal's erase does.
  for (int row = 40 + 25; row < 40 + 30; ++row) EXPECT_EQ(buffer.Row(row, 100), "") << row;
  EXPECT_EQ(buffer.Row(40).substr(100), std::string(20, '#'));
  EXPECT_EQ(buffer.Row(39), std::string(120, '#'));
  ExpectCursorAt(buffer, 40 + 3, 17);
  // A later step lands on the same place.
  LineEnd(screen);
  WriteText(screen, "Redo from start");
  Draw(drawn, screen);
  ExpectModelShown(buffer, screen, 40, 25, 100);
  ExpectCursorAt(buffer, 40 + 4, 16);
  RestoreConsoleScreen(drawn.console, drawn.renderer, screen);
  ExpectCursorAt(buffer, 40 + 4, 16);
}

// A window of 24 rows shows the model's rows 1 to 24: a scroll of rows that
// reach row 25 is drawn from the model.
TEST_F(ConsoleDrawing, AWindowOf24RowsShowsAllButTheLastRow) {
  ScreenBuffer buffer(80, 24, 80, 24);
  ASSERT_NE(buffer.handle(), INVALID_HANDLE_VALUE);
  Drawn drawn = StartDrawing(buffer);
  Screen screen;
  ClearRows(screen, 1, 25);
  SetScrollRegion(screen, 1, 25);
  Draw(drawn, screen);
  for (int line = 0; line < 30; ++line) {
    WriteText(screen, "line " + std::to_string(line));
    LineEnd(screen);
  }
  Draw(drawn, screen);
  ExpectModelShown(buffer, screen, 0, 24);
  ExpectCursorAt(buffer, 24, 1);
}

// A window smaller than 80x24 shows the renderer's plain form, and the screen
// again once it has grown.
TEST_F(ConsoleDrawing, AWindowTooSmallShowsThePlainForm) {
  ScreenBuffer buffer(60, 20, 60, 20);
  ASSERT_NE(buffer.handle(), INVALID_HANDLE_VALUE);
  buffer.Fill(L'#');
  Drawn drawn = StartDrawing(buffer);
  Screen screen;
  WriteBannerAndWindow(screen);
  MoveTo(screen, 3, 1);
  WriteText(screen, "Enter the days you want this function to run: ");
  Draw(drawn, screen);
  const std::vector<std::string> rows = TooSmallRows(drawn.renderer, screen);
  ASSERT_FALSE(rows.empty());
  for (int row = 0; row < 20; ++row) {
    const std::size_t at = static_cast<std::size_t>(row);
    std::string expected = at < rows.size() ? rows[at] : "";
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(buffer.Row(row), expected) << "row " << row + 1;
  }
  const int last = static_cast<int>(rows.size());
  ExpectCursorAt(buffer, last, std::min(static_cast<int>(rows.back().size()) + 1, 60));
  RestoreConsoleScreen(drawn.console, drawn.renderer, screen);
  ExpectCursorAt(buffer, last + 1, 1);

  // The window grows: the program is told and everything is drawn.
  buffer.Resize(80, 25, 80, 25);
  ForgetTerminal(drawn.renderer, 25, 80);
  Draw(drawn, screen);
  ExpectModelShown(buffer, screen, 0, 25);
  ExpectCursorAt(buffer, 3, 47);
}

// The console's cursor shape is recorded with its undo: given back visible,
// whatever a step left it.
TEST_F(ConsoleDrawing, TheCursorIsGivenBackVisible) {
  ScreenBuffer buffer(80, 25, 80, 25);
  ASSERT_NE(buffer.handle(), INVALID_HANDLE_VALUE);
  const CONSOLE_CURSOR_INFO hidden{50, FALSE};
  SetConsoleCursorInfo(buffer.handle(), &hidden);
  Drawn drawn = StartDrawing(buffer);
  GiveBackConsoleModes(drawn.console);
  CONSOLE_CURSOR_INFO shape{};
  GetConsoleCursorInfo(buffer.handle(), &shape);
  EXPECT_EQ(shape.dwSize, 50u);
  EXPECT_TRUE(shape.bVisible);
}

// A step that scrolls the prompt window by several rows moves them in one
// call, however the lines written in between fall; the cursor is hidden and
// shown again without the console being asked for it first.
TEST_F(ConsoleDrawing, AStepsScrollsAreOneMoveAndTheCursorIsNotAskedFor) {
  const ImportCounter scrolls("ScrollConsoleScreenBufferW", &CountedScroll, g_real_scroll);
  const ImportCounter reads("GetConsoleCursorInfo", &CountedCursorRead, g_real_cursor_read);
  const ImportCounter writes("SetConsoleCursorInfo", &CountedCursorWrite, g_real_cursor_write);
  if (!scrolls.counting() || !reads.counting() || !writes.counting())
    GTEST_SKIP() << "the console's functions are not imported by name";
  struct Case {
    std::string what;
    int lines;                // written from the window's last row, each ending its line
    bool whole_screen_after;  // then as many again with the whole screen the region
    int moves;                // calls that move rows in the buffer
  };
  const std::vector<Case> cases = {
      {"one row", 1, false, 1},
      {"five rows", 5, false, 1},
      // Every row scrolled out: the window is blanked, nothing moved.
      {"more rows than the window has", 20, false, 0},
      {"two regions", 3, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenBuffer buffer(80, 25, 80, 25);
    ASSERT_NE(buffer.handle(), INVALID_HANDLE_VALUE);
    Drawn drawn = StartDrawing(buffer);
    Screen screen;
    WriteBannerAndWindow(screen);
    for (int row = 3; row <= 18; ++row) {
      MoveTo(screen, row, 1);
      WriteText(screen, "before " + std::to_string(row));
    }
    Draw(drawn, screen);
    for (int line = 0; line < c.lines; ++line) {
      WriteText(screen, "line " + std::to_string(line));
      LineEnd(screen);
    }
    if (c.whole_screen_after) {
      SetScrollRegion(screen, 1, 25);
      MoveTo(screen, 25, 1);
      for (int line = 0; line < c.lines; ++line) {
        WriteText(screen, "wide " + std::to_string(line));
        LineEnd(screen);
      }
    }
    WriteText(screen, "Answer? ");
    g_calls = CallCounts{};
    Draw(drawn, screen);
    const CallCounts calls = g_calls;
    EXPECT_EQ(calls.scrolls, c.moves);
    EXPECT_EQ(calls.cursor_reads, 0);
    EXPECT_EQ(calls.cursor_writes, 2);  // hidden for the step, then shown
    ExpectModelShown(buffer, screen, 0, 25);
    ExpectCursorAt(buffer, screen.row, screen.column);
  }
}

}  // namespace
}  // namespace skedwiz
