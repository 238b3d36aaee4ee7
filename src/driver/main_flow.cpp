#include "driver/main_flow.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "driver/event_file.h"
#include "driver/existing_events.h"
#include "questionnaire/behaviour_flags.h"
#include "questionnaire/days_and_time_window.h"
#include "questionnaire/errorlevel_tags.h"
#include "questionnaire/shown_notes.h"

namespace skedwiz {
namespace {

constexpr std::string_view kBanner[] = {
    "This program automates the creation of the BINKLEY.EVT file.",
    "Written and maintained by the SKEDWIZ contributors.",
    "Questions, ideas and problem reports: see the README that comes with SKEDWIZ.",
    "SKEDWIZ is free software under the MIT licence: copy and share it freely.",
};
constexpr int kRuleLength = 79;
constexpr std::string_view kModuleName = "SKEDWIZ ";
constexpr std::string_view kInputPastEnd = "Input past end of file";
constexpr std::string_view kOutOfMemory = "Out of memory";
constexpr std::string_view kInternalError = "Internal error";

// The banner, the prompt window and the folder question.
std::string AskForEventFileName() {
  ClearScreen();
  MoveCursor(20, 1);
  PrintLine(RepeatChar(kRuleLength, "*"));
  MoveCursor(21, 1);
  for (std::string_view line : kBanner) PrintLine(line);
  SetPromptWindow(3, 18);
  ClearPromptArea();
  MoveCursor(3, 1);
  PrintLine("Enter the complete path to BINKLEY.EVT including the trailing \\");
  const std::string folder = AskText(" (Drive:\\directory\\):", QuestionMark::kNone);
  return EventFileName(folder);
}

// The event file as the notes under a preview see it: its events, read again
// whenever the file is not as this run last saw it (another program appended,
// the path was reopened, a 0x1A was turned into a line end), so that every
// line number is the one --check gives for the file as it is then.
struct FileView {
  MailerKind mailer = MailerKind::kClassic;  // whose reading the notes follow
  ExistingEvents events;
  std::optional<EventFileState> state;  // when the events were read or last added to
  bool stale = false;
  bool xe_hint_given = false;  // once a run is enough
  bool line_written = false;   // a new file is new only until then
};

void ReadFileView(FileView& view) {
  view.state = OpenEventFileState();
  view.events =
      ReadExistingEvents(ReadOpenEventFileAt, view.state ? view.state->length : 0, view.mailer);
  view.stale = false;
}

void RefreshFileView(FileView& view) {
  if (view.stale || OpenEventFileState() != view.state) ReadFileView(view);
}

// After a line was appended: counted in when nothing but this run's line
// changed the file, otherwise read again at the next preview.
void AddToFileView(FileView& view, const std::optional<EventFileState>& before,
                   const NewLine& line) {
  const std::optional<EventFileState> after = OpenEventFileState();
  const bool same_file =
      before && after && before->device == after->device && before->file == after->file;
  if (before != view.state || !same_file || view.events.marker_in_tail) {
    view.stale = true;
    return;
  }
  AddWrittenLine(view.events, line);
  view.state = after;
}

// What the mailer will make of the line, and what it will make of the file,
// between the preview and the empty row before the write question. A line it
// reads as written, going into a file that was there before, gets no note.
void ShowMailerNotes(const NewLine& line, FileView& view) {
  RefreshFileView(view);
  for (const std::string& note : MailerNotes(line, view.events)) PrintLine(note);
  if (view.events.written_for_xe && !view.xe_hint_given) {
    PrintLine("Note: this file looks written for the later mailer: for it, use --mailer xe.");
    view.xe_hint_given = true;
  }
  for (const std::string& note :
       FileNotes(OpenedEventFileName(), EventFileWasCreated() && !view.line_written))
    PrintLine(note);
}

// The questions of one event, the preview and its notes, and the write
// question: all that can still be gone back over, since nothing is written
// before the write answer. Nothing when the operator goes back from one of them.
struct AskedEvent {
  EventLine event;
  NewLine reading;
  std::string write_answer;
};

const MailerRules& RulesOf(MailerKind mailer) {
  return mailer == MailerKind::kXe ? kXeRules : kClassicRules;
}

std::optional<AskedEvent> AskEvent(FileView& view) {
  const MailerRules& rules = RulesOf(view.mailer);
  AskedEvent asked;
  EventLine& event = asked.event;
  event.keyword = "Event";
  std::optional<std::string> days = AskDays();
  if (!days) return std::nullopt;
  std::optional<std::string> time_window = AskTimeWindow();
  if (!time_window) return std::nullopt;
  std::optional<std::string> behaviour_flags = AskBehaviourFlags(rules);
  if (!behaviour_flags) return std::nullopt;
  std::optional<std::string> errorlevel_tags = AskErrorlevelTags(rules);
  if (!errorlevel_tags) return std::nullopt;
  event.days = std::move(*days);
  event.time_window = std::move(*time_window);
  event.behaviour_flags = std::move(*behaviour_flags);
  event.errorlevel_tags = std::move(*errorlevel_tags);
  PrintLine("");
  ShowEventLine(event);
  asked.reading = ReadNewLine(EventLineText(event), view.mailer);
  ShowMailerNotes(asked.reading, view);
  PrintLine("");
  std::optional<std::string> write_answer =
      AskTextOrBack("Should I write it to the BINKLEY.EVT  file (y,n)", QuestionMark::kShown);
  if (!write_answer) return std::nullopt;
  asked.write_answer = std::move(*write_answer);
  return asked;
}

// The event's questions, asked again as often as the operator goes back: the
// answers before the question gone back to are replayed as if typed, and its
// own answer stands ready to edit. Nothing is written before the last answer.
AskedEvent AskEventGoingBack(FileView& view) {
  std::vector<std::string> replayed;
  std::optional<std::string> to_edit;
  for (;;) {
    StartEventAnswers(replayed, to_edit);
    std::optional<AskedEvent> asked = AskEvent(view);
    if (asked) {
      StopEventAnswers();
      return std::move(*asked);
    }
    // Up leaves a question only when one was answered before it.
    replayed = EventAnswersGiven();
    to_edit = replayed.back();
    replayed.pop_back();
  }
}

// One event, from the days question to the add-another question: its line is
// written once, after the write answer, and never gone back over. Returns the
// add-another answer.
std::string RunEventPass(FileView& view) {
  const AskedEvent asked = AskEventGoingBack(view);
  PrintNotes(YesNoNotes(YesNoQuestion::kWrite, asked.write_answer));
  if (IsYes(asked.write_answer)) {
    const std::optional<EventFileState> before = OpenEventFileState();
    WriteEventLine(EventLineText(asked.event));
    view.line_written = true;
    AddToFileView(view, before, asked.reading);
    PrintLine("");
  }
  PrintLine("");
  return AskText("Add another event to your BINKLEY.EVT file ", QuestionMark::kShown);
}

void RunSession(MailerKind mailer) {
  // A line an operator typed is durable before the next question: a power
  // cut while the next event is typed must not take it. Piped answers are
  // made durable together at the close.
  OpenEventFile(AskForEventFileName(),
                AnswersAreTyped() ? Durability::kEachLine : Durability::kAtTheClose);
  FileView view;
  view.mailer = mailer;
  ReadFileView(view);
  // At the head of the days page, which clears the prompt window.
  HoldLines(FolderNotes(OpenedEventFileName(), EventFileWasCreated(), view.events));
  std::string add_another;
  do {
    add_another = RunEventPass(view);
  } while (IsYes(add_another));
  CloseEventFile();
  ClearScreen();
  // Said after the clearing, so that it stays on the screen.
  PrintNotes(YesNoNotes(YesNoQuestion::kAddAnother, add_another));
}

// Memory set aside at the start for the failure report: given back when
// memory runs out, so that the report can still be shown.
constexpr std::size_t kReportReserve = 256 * 1024;

std::unique_ptr<char[]>& ReportReserve() {
  static std::unique_ptr<char[]> reserve;
  return reserve;
}

// The failure's line on standard error, "skedwiz: MESSAGE: PATH: SYSTEM
// REASON" (the parts there are), so that a script that throws the transcript
// away, or an operator whose screen showed only the report, learns what failed
// and why. Made in place, without asking for memory: it is said when memory
// has run out too.
class Diagnosis {
 public:
  void Compose(std::string_view message, std::string_view path, std::string_view reason) {
    size_ = 0;
    Add("skedwiz: ");
    Add(message);
    for (const std::string_view part : {path, reason}) {
      if (part.empty()) continue;
      Add(": ");
      Add(part);
    }
    text_[size_++] = '\n';
  }
  // Writes the line composed, once.
  void Say() {
    if (size_ > 0) std::fwrite(text_, 1, size_, stderr);
    size_ = 0;
  }

 private:
  // What does not fit is left out; the line end always fits.
  void Add(std::string_view part) {
    const std::size_t room = sizeof text_ - 1 - size_;
    const std::size_t taken = std::min(room, part.size());
    std::copy_n(part.data(), taken, text_ + size_);
    size_ += taken;
  }
  char text_[4096] = {};
  std::size_t size_ = 0;
};

Diagnosis& TheDiagnosis() {
  static Diagnosis diagnosis;
  return diagnosis;
}

// At once when the output is redirected; on a terminal the screen shows the
// report, and the line follows once the screen is given back.
void DiagnoseOnStandardError(std::string_view message, std::string_view path,
                             std::string_view system_reason) {
  TheDiagnosis().Compose(message, path, system_reason);
  if (!StandardOutputIsTerminal()) TheDiagnosis().Say();
}

void ReportLine(std::string_view message, std::string_view location) {
  WidenScrollRegion();
  PrintLine("");
  std::string line(message);
  line.append(" in ").append("module ").append(kModuleName);
  line.append(" at address ").append(location);
  PrintLine(line);
}

// The end processing begins here: an event file still open is closed. A close
// that fails is reported, and the run ends with 1 whatever it was ending for:
// the other statuses promise that the confirmed lines are in the file.
int CloseWhatIsOpen(int status) {
  if (!EventFileIsOpen()) return status;
  try {
    CloseEventFile();
  } catch (const RunError& error) {
    ReportRunError(error);
    return kExitFailure;
  }
  return status;
}

// The end processing where the terminal may be gone or a supervisor is
// stopping the program (a signal that ends the process): no key wait.
int EndRun(int status) {
  return CloseWhatIsOpen(status);
}

// The end processing after a failure report or Ctrl+C: the key wait, when
// both standard input and output are the terminal.
int EndRunWithKeyWait(int status) {
  status = CloseWhatIsOpen(status);
  if (ConsoleIsInteractive()) {
    PrintLine("");
    PrintText("Hit any key to return to system");
    WaitForKeyPress();
    PrintLine("");
  }
  return status;
}

int EndInterruptedRun(const Interruption& interruption) {
  switch (interruption.cause) {
    case Interruption::Cause::kBreak:
      return EndRunWithKeyWait(kExitBreak);
    case Interruption::Cause::kSignal:
      return EndRun(128 + interruption.signal_number);
    case Interruption::Cause::kEndOfInput:
      ReportLine(kInputPastEnd, FailureLocation(FailurePlace::kEndOfInput));
      DiagnoseOnStandardError(kInputPastEnd, "", "");
      return EndRunWithKeyWait(kExitFailure);
  }
  return kExitFailure;
}

// A failure outside the event file (memory ran out, or an exception nobody
// expected): reported in the same form, the confirmed lines kept. The memory
// set aside is given back first, for the report; should the report find none
// all the same, the line on standard error needs none, and the file is closed.
int EndFailedRun(std::string_view message) {
  ReportReserve().reset();
  ReleaseScreenChanges();
  try {
    ReportLine(message, FailureLocation(FailurePlace::kMainFlow));
  } catch (const std::bad_alloc&) {
  }
  DiagnoseOnStandardError(message, "", "");
  return EndRunWithKeyWait(kExitFailure);
}

}  // namespace

void ShowEventLine(const EventLine& line) {
  PrintLine("This is what the event line looks like:");
  PrintText(line.keyword);
  PrintText(" ");
  PrintText(line.days);
  PrintText(" ");
  PrintText(line.time_window);
  PrintText(" ");
  PrintText(line.behaviour_flags);
  PrintText(" ");
  PrintLine(line.errorlevel_tags);
}

void ReportRunError(const RunError& error) {
  ReportLine(error.message, FailureLocation(error.place));
  DiagnoseOnStandardError(error.message, error.path, error.system_reason);
}

int RunMainFlow(MailerKind mailer) {
  AttachConsole(kStandardInput, kStandardOutput);
  return RunMainFlowOnConsole(mailer);
}

int RunMainFlowOnConsole(MailerKind mailer) {
  ReportReserve().reset(new (std::nothrow) char[kReportReserve]);
  int status = kExitNormal;
  try {
    RunSession(mailer);
  } catch (const RunError& error) {
    ReportRunError(error);
    status = EndRunWithKeyWait(kExitFailure);
  } catch (const Interruption& interruption) {
    status = EndInterruptedRun(interruption);
  } catch (const std::bad_alloc&) {
    status = EndFailedRun(kOutOfMemory);
  } catch (const std::exception&) {
    status = EndFailedRun(kInternalError);
  }
  DetachConsole();
  TheDiagnosis().Say();
  // A transcript that could not be written is a failure, said on standard error
  // when it happened; the questions went on and the lines are in the file.
  if (status == kExitNormal && ConsoleOutputFailed()) status = kExitFailure;
  return status;
}

}  // namespace skedwiz
