// The whole life of the program: the banner, the folder question, the event
// loop, the close, and every other way the run can end.
#pragma once

#include "driver/event_line.h"
#include "driver/run_error.h"
#include "mailer/event_reader.h"

namespace skedwiz {

struct Console;

// Exit statuses.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;  // a failure report, or a failed close
inline constexpr int kExitBreak = 130;  // Ctrl+C, SIGINT: 128 + 2
// Every other signal that ends the process ends it with 128 plus its number.

// Runs the program on standard input and output and returns its exit status.
// The notes and the cost-limit text follow `mailer`'s reading.
int RunMainFlow(MailerKind mailer = MailerKind::kClassic);
// The same on the console as the caller attached it (a pipe keyboard, no
// output: the benchmark reads the model's changes); it is detached at the end.
int RunMainFlowOnConsole(Console& console, MailerKind mailer = MailerKind::kClassic);

// "This is what the event line looks like:" and the line below it. Each field
// and each separating blank is printed on its own, so a long line breaks on the
// screen between fields, never inside one that fits on a row.
void ShowEventLine(Console& console, const EventLine& line);

}  // namespace skedwiz
