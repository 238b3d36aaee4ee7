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
#include "questionnaire/event_questions.h"
#include "questionnaire/help_texts.h"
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
std::string AskForEventFileName(Console& console, MailerKind mailer) {
  ClearScreen(console);
  MoveCursor(console, 20, 1);
  PrintLine(console, RepeatChar(kRuleLength, '*'));
  MoveCursor(console, 21, 1);
  for (std::string_view line : kBanner) PrintLine(console, line);
  SetPromptWindow(console, 3, 18);
  ClearPromptArea(console);
  MoveCursor(console, 3, 1);
  PrintLine(console, "Enter the complete path to BINKLEY.EVT including the trailing \\");
  // Up beeps here: there is no question before it to go back to.
  const std::string folder = *AskTextWithHelp(
      console, " (Drive:\\directory\\):", QuestionMark::kNone, HelpTopic::kFolder, mailer);
  return EventFileName(folder);
}

// The event file as the notes under a preview see it: the events of the file
// the path names, the one the line goes into, read again whenever a look at
// the path finds it not as this run last saw it (another file, another change
// time or length: another program appended, rewrote or replaced it, a 0x1A was
// turned into a line end), so that every line number is the one --check gives
// for the file as it is then. It is first read as the open saw the file.
struct FileView {
  EventFile& file;
  MailerKind mailer = MailerKind::kClassic;  // whose reading the notes follow
  ExistingEvents events{};
  std::optional<EventFileState> state{};  // when the events were read or last added to
  bool stale = true;
  bool xe_hint_given = false;  // once a run is enough
  bool line_written = false;   // a new file is new only until then
};

void ReadFileView(FileView& view, const std::optional<EventFileState>& state) {
  view.state = state;
  if (state) {
    const auto read = [&view, &state](std::uint64_t offset, std::size_t most) {
      return ReadEventFileAt(view.file, *state, offset, most);
    };
    view.events = ReadExistingEvents(read, state->length, view.mailer);
  } else {
    view.events = ReadExistingEvents(std::nullopt, view.mailer);
  }
  view.stale = false;
}

void RefreshFileView(FileView& view) {
  const std::optional<EventFileState> now = EventFileStateAtPath(view.file);
  if (view.stale || now != view.state) ReadFileView(view, now);
}

// After a line was appended: counted in when nothing but this run's line
// changed the file since the events were read, otherwise read again at the
// next preview.
void AddToFileView(FileView& view, const std::optional<LineWritten>& written, const NewLine& line) {
  if (!written || !written->alone || view.state != written->before || view.events.marker_in_tail) {
    view.stale = true;
    return;
  }
  AddWrittenLine(view.events, line);
  view.state = written->after;
}

// What the mailer will make of the line, and what it will make of the file,
// between the preview and the empty row before the write question. A line it
// reads as written, going into a file that was there before, gets no note.
void ShowMailerNotes(Console& console, const NewLine& line, FileView& view) {
  RefreshFileView(view);
  for (const std::string& note : MailerNotes(line, view.events)) PrintLine(console, note);
  if (view.events.written_for_xe && !view.xe_hint_given) {
    PrintLine(console,
              "Note: this file looks written for the later mailer: for it, use --mailer xe.");
    view.xe_hint_given = true;
  }
  for (const std::string& note : FileNotes(OpenedEventFileName(view.file),
                                           EventFileWasCreated(view.file) && !view.line_written))
    PrintLine(console, note);
}

// One event as it is asked: its answers, and the write answer's line once
// there is one (it stands in the answer line when the question comes again).
struct EventPass {
  EventAnswers answers;
  std::string write_line;
};

// The event's line, shown with what the mailer makes of it; the write question.
struct AskedEvent {
  EventLine event;
  NewLine reading;
  std::string write_answer;
};

constexpr std::string_view kWritePrompt = "Should I write it to the BINKLEY.EVT  file (y,n)";
constexpr std::string_view kAddAnotherPrompt = "Add another event to your BINKLEY.EVT file ";

EventLine LineOf(EventFields fields) {
  EventLine event;
  event.keyword = "Event";
  event.days = std::move(fields.days);
  event.time_window = std::move(fields.time_window);
  event.behaviour_flags = std::move(fields.behaviour_flags);
  event.errorlevel_tags = std::move(fields.errorlevel_tags);
  return event;
}

// F1 at the write question: the line in plain words, and what the notes find in it.
void ShowLineInPlainWords(Console& console, const AskedEvent& asked, const FileView& view) {
  // The prompt window's 16 rows hold the reading, the notes and the question.
  constexpr std::size_t kReadingRows = 15;
  const std::vector<std::string> notes = MailerNotes(asked.reading, view.events);
  PrintHelpLines(console, PlainReading(EventLineText(asked.event), view.mailer,
                                       kReadingRows - std::min(notes.size(), kReadingRows)));
  PrintHelpLines(console, notes);
}

// The write question, which may go back to the event's last question (Up); F1
// tells the line in plain words. Its answer, or nothing after Up.
std::optional<std::string> AskWriteQuestion(Console& console, const AskedEvent& asked,
                                            EventPass& pass, const FileView& view,
                                            const WizardRun& run) {
  AnswerLineKeys keys;
  keys.in_line = pass.write_line;
  keys.recalled = run.write_before;
  keys.up = UpKey::kLeaves;
  keys.help = HelpKey::kLeaves;
  for (;;) {
    AskedLine write = AskAnswer(console, kWritePrompt, QuestionMark::kShown, Wanted::kText, keys);
    if (write.end == AskEnd::kUp) return std::nullopt;
    if (write.end == AskEnd::kAnswered) {
      pass.write_line = std::move(write.line);
      return std::move(write.text);
    }
    ShowLineInPlainWords(console, asked, view);
    keys.in_line = std::move(write.line);
  }
}

// The event's questions from where its answers stand, the preview and its
// notes, and the write question, as often as the operator goes back: nothing
// is written before the write answer.
AskedEvent AskEventGoingBack(Console& console, EventPass& pass, FileView& view, WizardRun& run) {
  for (;;) {
    AskQuestions(console, pass.answers, run);
    AskedEvent asked;
    asked.event = LineOf(ComposeFields(pass.answers, view.mailer));
    PrintLine(console, "");
    ShowEventLine(console, asked.event);
    asked.reading = ReadNewLine(EventLineText(asked.event), view.mailer);
    ShowMailerNotes(console, asked.reading, view);
    PrintLine(console, "");
    std::optional<std::string> write_answer = AskWriteQuestion(console, asked, pass, view, run);
    if (write_answer) {
      asked.write_answer = std::move(*write_answer);
      return asked;
    }
    GoBack(pass.answers);
  }
}

// The add-another question. After an event that was not written, Up goes back
// to the write question (nothing); after a written one it beeps.
std::optional<std::string> AskAddAnother(Console& console, UpKey up, const WizardRun& run) {
  AnswerLineKeys keys;
  keys.recalled = run.add_another_before;
  keys.up = up;
  return AskTextWithHelp(console, kAddAnotherPrompt, QuestionMark::kShown, HelpTopic::kAddAnother,
                         run.mailer, std::move(keys));
}

// One event, from the days question to the add-another question: its line is
// written once, after the write answer, and never gone back over. Returns the
// add-another answer.
std::string RunEventPass(Console& console, FileView& view, WizardRun& run) {
  EventPass pass;
  for (;;) {
    const AskedEvent asked = AskEventGoingBack(console, pass, view, run);
    ShowAnswerNotes(console, YesNoNotes(YesNoQuestion::kWrite, asked.write_answer), run);
    const bool written = IsYes(asked.write_answer);
    if (written) {
      AddToFileView(view, WriteEventLine(view.file, EventLineText(asked.event)), asked.reading);
      view.line_written = true;
      PrintLine(console, "");
    }
    PrintLine(console, "");
    std::optional<std::string> add_another =
        AskAddAnother(console, written ? UpKey::kBeeps : UpKey::kLeaves, run);
    if (!add_another) continue;
    RememberEvent(run, pass.answers);
    run.write_before = pass.write_line;
    return std::move(*add_another);
  }
}

void RunSession(Console& console, MailerKind mailer, EventFile& event_file) {
  // A line an operator typed is durable before the next question: a power
  // cut while the next event is typed must not take it. Piped answers are
  // made durable together at the close.
  OpenEventFile(event_file, AskForEventFileName(console, mailer),
                AnswersAreTyped(console) ? Durability::kEachLine : Durability::kAtTheClose);
  FileView view{.file = event_file, .mailer = mailer};
  WizardRun run;
  run.mailer = mailer;
  // Read as the open just saw it: the notes under the first preview look at
  // the path again.
  ReadFileView(view, EventFileStateLastSeen(event_file));
  run.folder_notes =
      FolderNotes(OpenedEventFileName(event_file), EventFileWasCreated(event_file), view.events);
  std::string add_another;
  do {
    add_another = RunEventPass(console, view, run);
    run.add_another_before = add_another;
  } while (IsYes(add_another));
  CloseEventFile(event_file);
  ClearScreen(console);
  // Said after the clearing, so that it stays on the screen.
  PrintNotes(console, YesNoNotes(YesNoQuestion::kAddAnother, add_another));
}

// The memory set aside at the start for the failure report.
constexpr std::size_t kReportReserve = 256 * 1024;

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

// What one run owns from its start to its end processing: the event file,
// the failure's line for standard error, and the memory set aside for the
// failure report (given back when memory runs out, so that the report can
// still be shown).
struct Run {
  EventFile event_file;
  Diagnosis diagnosis;
  std::unique_ptr<char[]> report_reserve;
};

// At once when the output is redirected; on a terminal the screen shows the
// report, and the line follows once the screen is given back.
void DiagnoseOnStandardError(Run& run, std::string_view message, std::string_view path,
                             std::string_view system_reason) {
  run.diagnosis.Compose(message, path, system_reason);
  if (!StandardOutputIsTerminal()) run.diagnosis.Say();
}

void ReportLine(Console& console, std::string_view message, std::string_view location) {
  WidenScrollRegion(console);
  PrintLine(console, "");
  std::string line(message);
  line.append(" in ").append("module ").append(kModuleName);
  line.append(" at address ").append(location);
  PrintLine(console, line);
}

// Shows the failure report for `error` at the cursor.
void ReportRunError(Console& console, Run& run, const RunError& error) {
  ReportLine(console, error.message, FailureLocation(error.place));
  DiagnoseOnStandardError(run, error.message, error.path, error.system_reason);
}

// The end processing begins here: an event file still open is closed. A close
// that fails is reported, and the run ends with 1 whatever it was ending for:
// the other statuses promise that the confirmed lines are in the file.
int CloseWhatIsOpen(Console& console, Run& run, int status) {
  if (!EventFileIsOpen(run.event_file)) return status;
  try {
    CloseEventFile(run.event_file);
  } catch (const RunError& error) {
    ReportRunError(console, run, error);
    return kExitFailure;
  }
  return status;
}

// The end processing where the terminal may be gone or a supervisor is
// stopping the program (a signal that ends the process): no key wait.
int EndRun(Console& console, Run& run, int status) {
  return CloseWhatIsOpen(console, run, status);
}

// The end processing after a failure report or Ctrl+C: the key wait, when
// both standard input and output are the terminal.
int EndRunWithKeyWait(Console& console, Run& run, int status) {
  status = CloseWhatIsOpen(console, run, status);
  if (IsInteractive(console.terminal)) {
    PrintLine(console, "");
    PrintText(console, "Hit any key to return to system");
    WaitForKeyPress(console);
    PrintLine(console, "");
  }
  return status;
}

int EndInterruptedRun(Console& console, Run& run, const Interruption& interruption) {
  switch (interruption.cause) {
    case Interruption::Cause::kBreak:
      return EndRunWithKeyWait(console, run, kExitBreak);
    case Interruption::Cause::kSignal:
      return EndRun(console, run, 128 + interruption.signal_number);
    case Interruption::Cause::kEndOfInput:
      ReportLine(console, kInputPastEnd, FailureLocation(FailurePlace::kEndOfInput));
      DiagnoseOnStandardError(run, kInputPastEnd, "", "");
      return EndRunWithKeyWait(console, run, kExitFailure);
  }
  return kExitFailure;
}

// A failure outside the event file (memory ran out, or an exception nobody
// expected): reported in the same form, the confirmed lines kept. The memory
// set aside is given back first, for the report; should the report find none
// all the same, the line on standard error needs none, and the file is closed.
int EndFailedRun(Console& console, Run& run, std::string_view message) {
  run.report_reserve.reset();
  ReleaseScreenChanges(console);
  try {
    ReportLine(console, message, FailureLocation(FailurePlace::kMainFlow));
  } catch (const std::bad_alloc&) {
  }
  DiagnoseOnStandardError(run, message, "", "");
  return EndRunWithKeyWait(console, run, kExitFailure);
}

}  // namespace

void ShowEventLine(Console& console, const EventLine& line) {
  PrintLine(console, "This is what the event line looks like:");
  PrintText(console, line.keyword);
  PrintText(console, " ");
  PrintText(console, line.days);
  PrintText(console, " ");
  PrintText(console, line.time_window);
  PrintText(console, " ");
  PrintText(console, line.behaviour_flags);
  PrintText(console, " ");
  PrintLine(console, line.errorlevel_tags);
}

namespace {

// The stack the run may need, taken at the start: a stack that had to grow
// once memory ran out would end the run with a fault instead of the report.
constexpr std::size_t kStackTaken = 256 * 1024;
constexpr std::size_t kPageSize = 4096;

[[gnu::noinline]] void TakeStack() {
  [[maybe_unused]] volatile char stack[kStackTaken];
  // From the top down, the way the stack grows.
  for (std::size_t offset = kStackTaken; offset >= kPageSize; offset -= kPageSize)
    stack[offset - 1] = 0;
}

}  // namespace

int RunMainFlow(MailerKind mailer) {
  TakeStack();
  // The run's console, on the standard descriptors.
  Console console;
  AttachConsole(console, kStandardInput, kStandardOutput);
  return RunMainFlowOnConsole(console, mailer);
}

int RunMainFlowOnConsole(Console& console, MailerKind mailer) {
  Run run;
  run.report_reserve.reset(new (std::nothrow) char[kReportReserve]);
  int status = kExitNormal;
  try {
    RunSession(console, mailer, run.event_file);
  } catch (const RunError& error) {
    ReportRunError(console, run, error);
    status = EndRunWithKeyWait(console, run, kExitFailure);
  } catch (const Interruption& interruption) {
    status = EndInterruptedRun(console, run, interruption);
  } catch (const std::bad_alloc&) {
    status = EndFailedRun(console, run, kOutOfMemory);
  } catch (const std::exception&) {
    status = EndFailedRun(console, run, kInternalError);
  }
  DetachConsole(console);
  run.diagnosis.Say();
  // A transcript that could not be written is a failure, said on standard error
  // when it happened; the questions went on and the lines are in the file.
  if (status == kExitNormal && ConsoleOutputFailed(console)) status = kExitFailure;
  return status;
}

}  // namespace skedwiz
