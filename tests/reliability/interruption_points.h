// The points at which the interruption sweeps end a run: every question of a
// whole event on both behaviour branches, each with an event confirmed before
// it, and what the event file must hold afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/session_script.h"

namespace skedwiz::reliability {

// An event file left by an earlier run, ending in the end-of-file marker: the
// first appended byte goes over the marker.
inline const std::string kOldFile = "Event All 0:00 01:00 \r\n\x1a";
inline const std::string kOldLines = "Event All 0:00 01:00 \r\n";

struct InterruptionPoint {
  std::string name;
  std::vector<testing::Question> questions;  // the whole session, the folder question first
  std::size_t index = 0;                     // the question the run ends at
  std::string confirmed;                     // the lines confirmed before it
};

std::string ExpectedFile(const InterruptionPoint& point);

// Every question of the last pass of the session, the folder answer filled in
// later (it names the run's own folder).
void AddPointsOfLastPass(std::vector<InterruptionPoint>& points,
                         const std::vector<testing::SessionEvent>& passes);

std::vector<InterruptionPoint> InterruptionPoints();

}  // namespace skedwiz::reliability
