#include "reliability/interruption_points.h"

namespace skedwiz::reliability {

using testing::CallingEvent;
using testing::CallingEventOtherAnswers;
using testing::EventQuestions;
using testing::Question;
using testing::ReceiveOnlyEvent;
using testing::SessionEvent;
using testing::SessionQuestions;
namespace prompt = testing::prompt;

std::string ExpectedFile(const InterruptionPoint& point) {
  // Nothing appended leaves the file as it was, its marker included.
  if (point.confirmed.empty()) return kOldFile;
  return kOldLines + point.confirmed;
}

void AddPointsOfLastPass(std::vector<InterruptionPoint>& points,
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

std::vector<InterruptionPoint> InterruptionPoints() {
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
