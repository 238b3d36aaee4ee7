// The session script lives with the rest of the test machinery; the sweeps use
// its names from here.
#pragma once

#include "support/session_script.h"

namespace skedwiz::reliability {

namespace prompt = testing::prompt;
using testing::AnswersBefore;
using testing::CallingEvent;
using testing::CallingEventOtherAnswers;
using testing::EventQuestions;
using testing::EventScript;
using testing::Join;
using testing::PromptOccurrence;
using testing::Question;
using testing::ReceiveOnlyEvent;
using testing::SessionEvent;
using testing::SessionQuestions;
using testing::ShortEvent;
using testing::TaggedEvent;
using testing::TagQuestions;
using testing::Typed;

}  // namespace skedwiz::reliability
