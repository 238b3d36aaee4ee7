// Drawing the screen model on a terminal: the model's changes and what the
// terminal is known to show, turned into the bytes that make it show the model.
//
// Pure code: no I/O. The terminal may be larger than the model (the model stands
// at its top-left) or have only 24 rows (model row 25 is not shown).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/characters.h"
#include "console/screen.h"

namespace skedwiz {

inline constexpr int kMinimumRows = 24;
inline constexpr int kMinimumColumns = kScreenColumns;
inline constexpr char kBell = '\a';

// What the program knows of the terminal. A 0 stands for "not known": the
// renderer then uses an absolute sequence instead of a relative one.
struct Renderer {
  int rows = 0;
  int columns = 0;
  int cursor_row = 0;
  int cursor_column = 0;
  int region_top = 0;  // the scroll region set on the terminal
  int region_bottom = 0;
  // The model's scroll region when the terminal last showed the model.
  int model_region_top = 1;
  int model_region_bottom = 24;
  // The next drawing redraws everything (first drawing after a resize, after
  // the program was stopped and continued).
  bool redraw_all = false;
  // Characters beyond ASCII are sent as UTF-8 only to a terminal that takes it.
  CharacterSet characters = CharacterSet::kAscii;
  // While the terminal is too small: the rows of the plain form it shows.
  std::vector<std::string> too_small_rows;
};

// The renderer of a fresh terminal of this size: the model stands as it is
// (usually blank: the screen is as the system left it until the first clear),
// and the terminal's scroll region becomes the model's at the first drawing.
Renderer NewRenderer(int rows, int columns);
// The terminal changed its size, or shows something the program did not draw.
void ForgetTerminal(Renderer& renderer, int rows, int columns);
bool TooSmall(const Renderer& renderer);

// Appends the bytes that bring the terminal from what it showed to the model:
// the model's changes replayed in order (or everything redrawn), then the
// cursor placed where the model has it. The caller clears `screen.changes`.
void Render(Renderer& renderer, const Screen& screen, std::string& out);
// Appends the bytes that give the terminal back its own modes: the scroll
// region the whole terminal again, the cursor visible, where the model has it.
void RenderRestore(Renderer& renderer, const Screen& screen, std::string& out);

// How the screen model reaches what the operator sees, chosen when the terminal
// is opened from what its output is: the ANSI renderer's bytes for a terminal
// (and a screen drawn into a pipe or a file), the console's buffer on Windows.
// Both keep what is shown in the Renderer. The device under it only sends the
// bytes the back-end leaves in `out`.
class ScreenBackEnd {
 public:
  virtual ~ScreenBackEnd() = default;
  // The step's changes brought to the device: bytes appended to `out`, or
  // drawn on the device itself.
  virtual void Draw(Renderer& renderer, const Screen& screen, std::string& out) = 0;
  // The screen's modes given back (the whole scroll region, the cursor
  // visible where the model has it), the same way.
  virtual void Restore(Renderer& renderer, const Screen& screen, std::string& out) = 0;
};

// The back-end of a terminal: Render and RenderRestore.
std::unique_ptr<ScreenBackEnd> NewAnsiScreen();

// The message shown instead of the screen on a terminal that is too small.
std::string TooSmallMessage(int rows, int columns);
// What a terminal too small for the screen shows instead, one text per row,
// none wider than the terminal: the message, broken between words, then the
// rows of the model around the cursor that hold text (a question, a failure
// report, the key wait), so the operator sees why a key is awaited.
std::vector<std::string> TooSmallRows(const Renderer& renderer, const Screen& screen);
// `text` in rows of at most `width` characters, broken between words; a word
// longer than a row is broken where the row ends.
std::vector<std::string> BreakBetweenWords(std::string_view text, int width);

// The bytes that give a terminal back its modes with nothing known of what it
// shows (the restore in haste before a fatal fault ends the program): the whole
// scroll region, the cursor visible, on the row under `row`.
std::string EmergencyRestore(int row);

}  // namespace skedwiz
