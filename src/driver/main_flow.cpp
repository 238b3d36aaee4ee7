#include "driver/main_flow.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "driver/existing_events.h"
#include "questionnaire/behaviour_flags.h"
#include "questionnaire/days_and_time_window.h"
#include "questionnaire/errorlevel_tags.h"

namespace skedwiz {
namespace {

constexpr std::string_view kBanner[] = {
    "This program automates the creation of the BINKLEY.EVT file.",
    "Written and maintained by the SKEDWIZ contributors.",
    "Questions, ideas and problem reports: see the README that comes with SKEDWIZ.",
    "SKEDWIZ is free software under the MIT licence: copy and share it freely.",
};
constexpr int kRuleLength = 79;
constexpr std::string_view kEventFileName = "binkley.evt";
constexpr std::string_view kModuleName = "SKEDWIZ ";
constexpr std::string_view kInputPastEnd = "Input past end of file";

// Steps 1 to 9: the banner, the prompt window and the folder question.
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
  const std::string folder = AskText(" (Drive:\\directory\\):", false);
  return folder + std::string(kEventFileName);
}

// What the mailer will make of the line, between the preview and the empty row
// before the write question. A line it reads as written gets no note.
void ShowMailerNotes(const std::string& line_text, const ExistingEvents& existing) {
  for (const std::string& note : MailerNotes(line_text, existing)) PrintLine(note);
}

// Steps 11 to 20: one event. Returns whether the operator wants another.
bool RunEventPass(ExistingEvents& existing) {
  EventLine event;
  event.keyword = "Event";
  event.days = AskDays();
  event.time_window = AskTimeWindow();
  event.behaviour_flags = AskBehaviourFlags();
  event.errorlevel_tags = AskErrorlevelTags();
  PrintLine("");
  ShowEventLine(event);
  const std::string line_text = EventLineText(event);
  ShowMailerNotes(line_text, existing);
  PrintLine("");
  if (IsYes(AskText("Should I write it to the BINKLEY.EVT  file (y,n)", true))) {
    WriteEventLine(event);
    AddWrittenLine(existing, line_text);
    PrintLine("");
  }
  PrintLine("");
  return IsYes(AskText("Add another event to your BINKLEY.EVT file ", true));
}

void RunSession() {
  const std::string name = AskForEventFileName();
  OpenEventFile(name);
  ExistingEvents existing = ReadExistingEvents(name);
  while (RunEventPass(existing)) {
  }
  CloseEventFile();
  ClearScreen();
}

// A script that throws the transcript away still learns why the run failed:
// "skedwiz: MESSAGE: PATH: SYSTEM REASON" (the parts there are).
void DiagnoseOnStandardError(const std::string& message, const std::string& path,
                             const std::string& system_reason) {
  if (isatty(STDOUT_FILENO) == 1) return;
  std::string line = "skedwiz: " + message;
  if (!path.empty()) line += ": " + path;
  if (!system_reason.empty()) line += ": " + system_reason;
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void ReportLine(std::string_view message, std::string_view location) {
  WidenScrollRegion();
  PrintLine("");
  std::string line(message);
  line.append(" in ").append("module ").append(kModuleName);
  line.append(" at address ").append(location);
  PrintLine(line);
}

// The end processing after a failure or an interruption.
int EndRun(int status, bool wait_for_key) {
  if (EventFileIsOpen()) {
    try {
      CloseEventFile();
    } catch (const RunError& error) {
      ReportRunError(error);
      if (status == kExitNormal || status == kExitBreak) status = kExitFailure;
    }
  }
  if (wait_for_key && ConsoleIsInteractive()) {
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
      return EndRun(kExitBreak, true);
    case Interruption::Cause::kSignal:
      // The terminal may be gone, or a supervisor is stopping the program: no key wait.
      return EndRun(128 + interruption.signal_number, false);
    case Interruption::Cause::kEndOfInput:
      ReportLine(kInputPastEnd, FailureLocation(FailurePlace::kEndOfInput));
      DiagnoseOnStandardError(std::string(kInputPastEnd), "", "");
      return EndRun(kExitFailure, true);
  }
  return kExitFailure;
}

}  // namespace

void ReportRunError(const RunError& error) {
  ReportLine(error.message, FailureLocation(error.place));
  DiagnoseOnStandardError(error.message, error.path, error.system_reason);
}

int RunMainFlow() {
  AttachConsole(STDIN_FILENO, STDOUT_FILENO);
  int status = kExitNormal;
  try {
    RunSession();
  } catch (const RunError& error) {
    ReportRunError(error);
    status = EndRun(kExitFailure, true);
  } catch (const Interruption& interruption) {
    status = EndInterruptedRun(interruption);
  }
  DetachConsole();
  return status;
}

}  // namespace skedwiz
