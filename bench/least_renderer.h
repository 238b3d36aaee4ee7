// The least a renderer must send for a session: the model's changes of each step
// drawn by a renderer that knows exactly what the terminal shows and always
// picks the shortest standard VT100 (and VT102) sequences.
//
// Each cell that must become visible costs its byte once (a cell overwritten,
// blanked or scrolled away later in the same step is not drawn); cursor moves
// cost the shortest of CR, LF, BS, RI, CUU/CUD/CUF/CUB, CUP and rewriting the
// cells in between; blanking costs the shortest of EL, ED, ED 2 and DL inside
// the scroll region (or writing blanks); a scroll of the region costs one LF at its last row, and
// DECSTBM is sent when the region changes. At the end of every step the cursor is placed where the
// model has it. The terminal's content, cursor and scroll region are unknown at the start, and the
// last step gives the terminal its whole screen back as the scroll region (and puts the cursor
// back).
//
// The renderer never relies on the terminal's own wrap at column 80: after a
// byte in column 80 it only uses moves that do not depend on the cursor column.
#pragma once

#include <string>
#include <vector>

#include "model_steps.h"

namespace skedwiz::bench {

// The bytes of each step.
std::vector<std::string> LeastOutput(const std::vector<ModelStep>& steps);

}  // namespace skedwiz::bench
