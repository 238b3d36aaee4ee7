// The points at which the interruption sweeps end a run: every question of a
// whole event on both behaviour branches, each with an event confirmed before
// it, and what the event file must hold afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "reliability/session_script.h"

namespace skedwiz::reliability {

// An event file left by an earlier run, ending in the end-of-file marker: the
// first appended byte goes over the marker.
inline const std::string kOldFile = "Event All 0:00 01:00 \r\n\x1a";
inline const std::string kOldLines = "Event All 0:00 01:00 \r\n";

struct InterruptionPoint {
  std::string name;
  std::vector<Question> questions;  // the whole session, the folder question first
  std::size_t index = 0;            // the question the run ends at
  std::string confirmed;            // the lines confirmed before it
};

inline std::string ExpectedFile(const InterruptionPoint& point) {
  // Nothing appended leaves the file as it was, its marker included.
  if (point.confirmed.empty()) return kOldFile;
  return kOldLines + point.confirmed;
}

// Every question of the last pass of the session, the folder answer filled in
// later (it names the run's own folder).
inline void AddPointsOfLastPass(std::vector<InterruptionPoint>& points,
                                const std::vector<SessionEvent>& passes) {
  const std::vector<Question> questions = SessionQuestions("", passes);
  const std::size_t last_pass_size = EventQuestions(passes.back()).size();
  std::string confirmed;
  for (std::size_t i = 0; i + 1 < passes.size(); ++i)
    if (passes[i].write) confirmed += passes[i].event.line;
  std::string session;
  for (const SessionEvent& pass : passes)
    session += (session.empty() ? "" : " then ") + pass.event.name;
  for (std::size_t index = questions.size() - last_pass_size; index < questions.size(); ++index) {
    InterruptionPoint point{session + ", question " + std::to_string(index) + " \"" +
                                std::string(questions[index].prompt) + "\"",
                            questions, index, confirmed};
    // The add-another question comes after the write answer of its own pass.
    if (questions[index].prompt == prompt::kAddAnother && passes.back().write)
      point.confirmed += passes.back().event.line;
    points.push_back(point);
  }
}

inline std::vector<InterruptionPoint> InterruptionPoints() {
  std::vector<InterruptionPoint> points;
  AddPointsOfLastPass(points, {{CallingEvent()}, {CallingEventOtherAnswers()}});
  AddPointsOfLastPass(points, {{CallingEvent()}, {ReceiveOnlyEvent()}});
  // A declined line is not confirmed.
  AddPointsOfLastPass(points, {{ReceiveOnlyEvent()}, {CallingEvent(), false}});
  // Before any event: the file is left as it was.
  points.push_back({"the folder question", SessionQuestions("", {{CallingEvent()}}), 0, ""});
  return points;
}

}  // namespace skedwiz::reliability
