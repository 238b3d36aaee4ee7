// `skedwiz --check`, run as the real program on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "mailer/event_reader.h"
#include "support/large_event_files.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::RandomValidLines;
using testing::ReadFileBytes;
using testing::Repeated;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

// Runs the real program on event files written into a fresh temporary folder and compares its exit
// status, standard output and standard error with exact texts. Check puts --check before the files
// given and keeps the two streams apart; tests that need --week, --mailer, other input, another
// user or a memory limit call RunToEnd themselves. In what is expected, status 0 goes with a check
// that reports at most a hint, 1 with findings and 2 with a failure, which outranks findings.
// Large reports are compared by digest. Wording, row order and counts are all pinned here, so a
// change to a report's text has to be made in these strings too.
ProgramRun Check(const TempFolder& folder, std::vector<std::string> files) {
  files.insert(files.begin(), "--check");
  return RunToEnd({.folder = folder.path(), .arguments = files, .error_apart = true}, "");
}

// Splits at LF alone, so a CR would stay at the end of its row. A final line end adds no empty
// row: "a\nb\n" gives two rows, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Used both to write the many one-minute events and to recognise a chart's day rows, where the
// first three characters of a row are compared with these. They must stay three letters long and
// spelled as the chart prints them.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

const std::string kProblems =
    "; the schedule\n"
    "Event All 0:00 24:00 B\n"
    "Event Tue|Thu 22:00 23:30 T=0,0\n"
    "Event Mon 22:60 23:30\n"
    "Event Wed 1:00 2:00\n";

const std::string kProblemReport =
    "a.evt:3: skipped: the first number of T= must be 1 to 8\n"
    "a.evt:4: misread: the start 22:60 is read as 23:00\n"
    "a.evt:4: shadowed: line 2 above (All 0:00-24:00) holds all its times\n"
    "a.evt:5: shadowed: line 2 above (All 0:00-24:00) holds all its times\n";

// Expects text with bare LF: a line that already ended in CR LF would come out as CR CR LF.
std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

TEST(CheckCommand, ReportsEachLineTheMailerSkipsMisreadsOrNeverRunsWithLfAndCrLf) {
  // The same report is expected for both line endings, so a CR must neither become part of the
  // last field nor move a line number.
  for (const std::string& bytes : {kProblems, WithCrLf(kProblems)}) {
    TempFolder folder;
    WriteFileBytes(folder.path() + "/a.evt", bytes);
    const ProgramRun run = Check(folder, {"a.evt"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, kProblemReport + "4 event lines: 1 skipped, 1 misread, 2 shadowed\n");
    EXPECT_EQ(run.error, "");
    // A check only reads: the bytes on disk must be the same after the run, line ends included.
    EXPECT_EQ(ReadFileBytes(folder.path() + "/a.evt"), bytes);
  }
}

TEST(CheckCommand, AFileReadAsWrittenPrintsOnlyTheSummary) {
  TempFolder folder;
  // Gathers what could wrongly raise a finding: runs of blanks between fields and at the end of a
  // line, a comment that starts with %, and a closing 0x1A with nothing after it.
  WriteFileBytes(folder.EventFilePath(),
                 "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X  E1=50 E4=80,TIC\r\n"
                 "Event All 0:00 06:00" +
                     std::string(13, ' ') + "\r\n% comment\r\n\x1a");
  const ProgramRun run = Check(folder, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, "2 event lines: 0 skipped, 0 misread, 0 shadowed\n");
  EXPECT_EQ(run.error, "");
}

TEST(CheckCommand, LinesAfterA0x1AAreSkippedAndTheDefaultFileIsFoundInAnyLetterCase) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/BINKLEY.EVT",
                 "Event All 1:00 2:00\r\n\x1a\r\nEvent All 3:00 4:00\r\n");
  // With no file named, the program looks for its default in the folder it runs in. The report
  // shows the name as it stands on disk, here in capitals. The event after the 0x1A still counts
  // among the event lines, hence 2 of them with 1 skipped.
  const ProgramRun run = Check(folder, {});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "BINKLEY.EVT:3: skipped: it follows a 0x1A byte, which ends the file\n"
            "2 event lines: 1 skipped, 0 misread, 0 shadowed\n");
}

TEST(CheckCommand, SeveralFilesShareOneSummary) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/a.evt", kProblems);
  WriteFileBytes(folder.path() + "/b.evt", "Event All 10:00\n");
  const ProgramRun run = Check(folder, {"a.evt", "b.evt"});
  EXPECT_EQ(run.exit_status, 1);
  // The totals are sums over both files: 4 + 1 event lines and 1 + 1 misread. The event in b.evt
  // gets no shadowed row, although a.evt has an event that lasts all week: each file is judged as
  // a schedule of its own.
  EXPECT_EQ(run.output, kProblemReport +
                            "b.evt:1: misread: no end time: it lasts one hour, to 11:00\n"
                            "5 event lines: 1 skipped, 2 misread, 2 shadowed\n");
}

TEST(CheckCommand, AFileThatCantBeReadIsNamedWithTheSystemsReason) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/good.evt", "Event All 1:00 2:00\n");
  WriteFileBytes(folder.path() + "/locked.evt", "Event All 1:00 2:00\n");
  mkdir((folder.path() + "/folder").c_str(), 0755);
  // The unreadable file is refused to the user the program runs as.
  chmod(folder.path().c_str(), 0755);
  // Mode 0 does not stop root from reading, so the run below also asks for an unprivileged user;
  // without that, the "Permission denied" row would fail when the tests run as root.
  chmod((folder.path() + "/locked.evt").c_str(), 0);
  struct Case {
    std::string file;
    std::string reason;
  };
  for (const Case& row :
       {Case{"missing.evt", "No such file or directory"}, Case{"folder", "Is a directory"},
        Case{"locked.evt", "Permission denied"}}) {
    SCOPED_TRACE(row.file);
    // The readable file comes first on the command line, so that the run shows both halves of the
    // rule: what can be read is still checked, and the failure still decides the exit status.
    const ProgramRun run = RunToEnd({.folder = folder.path(),
                                     .arguments = {"--check", "good.evt", row.file},
                                     .unprivileged = true,
                                     .error_apart = true},
                                    "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.error, "skedwiz: " + row.file + ": " + row.reason + "\n");
    // Only good.evt is counted; a file that could not be read adds nothing to the totals. With a
    // count of one the summary says "line", not "lines".
    EXPECT_EQ(run.output, "1 event line: 0 skipped, 0 misread, 0 shadowed\n");
  }
}

TEST(CheckCommand, NoEventFileInTheFolder) {
  TempFolder folder;
  const ProgramRun run = Check(folder, {});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.error, "skedwiz: binkley.evt: No such file or directory\n");
  // Looking for the default file must not create it, as opening it for writing would.
  EXPECT_FALSE(testing::FileExists(folder.EventFilePath()));
}

TEST(CheckCommand, AFullStandardOutputIsAFailure) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/a.evt", kProblems);
  // On Linux each write to /dev/full fails with "No space left on device". The file has findings,
  // which alone would give status 1, so the 2 expected below shows that a report that could not be
  // written outranks them.
  const ProgramRun run = RunToEnd({.folder = folder.path(),
                                   .output_path = "/dev/full",
                                   .arguments = {"--check", "a.evt"},
                                   .error_apart = true},
                                  "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.error, "skedwiz: standard output: No space left on device\n");
}

// Lines with escape sequences, C1 controls (raw and as UTF-8) and broken UTF-8
// in every field the reports show, and near a field they quote.
const std::string kHostile =
    "Event All 0:00 1:00 L\x1b]2;PWNED\x07 E4=1,\x1b[2J\n"
    "Event Mon\x1b"
    "c 1:00 2:00\n"
    "Event Tue 2:00 3:00 \x9b"
    "31m\n"
    "Event Wed 3:00 4:00 \xc2\x9b\xff\n"
    "Event Thu 4:00 5:00 \"\x1b[5n\" B\x1b]52;c;SGk=\x07 E5=2,\xc2\x9b\x90\n"
    "Event Fri 5:00 6:00 L\x07\x1b\\ E6=3,\x7f\x1b\n"
    "Event Sat|\x1b[6n 1:00\n"
    "Event All 0:00 24:00 X\n"
    "Event Sun 1:00 2:00\n";

// The byte that may not reach a terminal, if there is one: a control byte
// other than a line end, DEL, or a byte that is not ASCII.
std::string FirstUnsafeByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where plain char is signed, a byte such as 0x9B would be negative and be named as -101 in
    // the message; as an unsigned char it is 155.
    const auto c = static_cast<unsigned char>(text[i]);
    // The line feed is the one control byte let through. A tab or a carriage return counts as a
    // find too, so the reports may not contain them either.
    if ((c < 0x20 && c != '\n') || c >= 0x7F)
      return "byte " + std::to_string(c) + " at " + std::to_string(i) + " in " + text;
  }
  return "";
}

TEST(CheckCommand, NothingFromAFileReachesTheTerminalRaw) {
  TempFolder folder;
  // The file's own name carries an escape sequence, because the name starts each row of the report
  // and reaches the terminal just as the fields do.
  const std::string name = "a\x1b]2;x\x07.evt";
  WriteFileBytes(folder.path() + "/" + name, kHostile);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string shown;  // a part of the output
  };
  // Each byte outside plain ASCII text is shown as \x and two hex digits, even where two bytes
  // form one UTF-8 character, as C2 9B does. The extension of E4 is cut to three bytes before it
  // is shown: ESC [ 2 is kept, and the J is not. The last row has the name on the command line,
  // not a file, as the source of the bytes.
  const std::vector<Case> cases = {
      {{"--check", name},
       1,
       "a\\x1B]2;x\\x07.evt:2: skipped: \"Mon\\x1Bc\" is not one of its day names\n"},
      {{"--check", name}, 1, "evt:3: skipped: \"\\x9B31m\" is not a field it knows\n"},
      {{"--week", name}, 0, "cost L\\x1B]2;PWNED\\x07, errorlevels\n   E4=1,\\x1B[2\n"},
      {{"--week", name}, 0, "E5=2,\\xC2\\x9B\\x90"},
      {{"--week", name}, 0, "a\\x1B]2;x\\x07.evt:9  Sun 1:00-2:00"},
      {{"--check", "missing\x1b[2J\x9b.evt"},
       2,
       "skedwiz: missing\\x1B[2J\\x9B.evt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const ProgramRun run =
        RunToEnd({.folder = folder.path(), .arguments = c.arguments, .error_apart = true}, "");
    EXPECT_EQ(run.exit_status, c.status);
    // Both streams are looked through in full for each case, not just the part quoted in the
    // table, since findings go to one and failures to the other.
    EXPECT_EQ(FirstUnsafeByte(run.output), "");
    EXPECT_EQ(FirstUnsafeByte(run.error), "");
    // The streams are joined because the table does not say which one holds the text: the row with
    // status 2 finds its text in standard error, the others in standard output.
    EXPECT_NE((run.output + run.error).find(c.shown), std::string::npos) << run.output << run.error;
  }
}

TEST(CheckCommand, StandardInputAsADash) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
  };
  // Standard input is named "-" in the rows, in the place of a file name. Empty input is no
  // failure: it gives a summary of zeros.
  const std::vector<Case> cases = {
      {{"--check", "-"},
       "Event All 1:00 2:00\r\n",
       "1 event line: 0 skipped, 0 misread, 0 shadowed\n"},
      {{"--check", "-"},
       "Event All 1:00\n",
       "-:1: misread: no end time: it lasts one hour, to 2:00\n"
       "1 event line: 0 skipped, 1 misread, 0 shadowed\n"},
      {{"--check", "-"}, "", "0 event lines: 0 skipped, 0 misread, 0 shadowed\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const ProgramRun run =
        RunToEnd({.folder = folder.path(), .arguments = c.arguments, .error_apart = true}, c.input);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, "");
  }
  TempFolder folder;
  const ProgramRun week =
      RunToEnd({.folder = folder.path(), .arguments = {"--week", "-"}, .error_apart = true},
               "Event All 0:00 1:00\n");
  EXPECT_EQ(week.exit_status, 0);
  // A day row has 52 characters: the day, a blank and 48 cells of half an hour. An event from 0:00
  // to 1:00 therefore fills the first two cells with its letter.
  EXPECT_NE(week.output.find("Sun AA......"), std::string::npos) << week.output;
  EXPECT_NE(week.output.find("A  -:1  All 0:00-1:00\n"), std::string::npos) << week.output;
}

TEST(CheckCommand, AFileWrittenForTheLaterMailerIsSaidAtTheHeadOfItsReport) {
  const std::string hint =
      ": hint: the file looks written for the later mailer (XE): check it with --mailer xe\n";
  struct Case {
    std::string bytes;
    std::string report;  // before the summary
  };
  const std::vector<Case> cases = {
      {"Event All 1:00 2:00 C Li>0\r\n", "a.evt:1" + hint},
      {"Event Sun 1:00\nEvent All 1:00 2:00 lT<13\n",
       "a.evt:2" + hint + "a.evt:1: misread: no end time: it lasts one hour, to 2:00\n"},
      {"; schedule\n[Common]\nEvent All 1:00 2:00\n", "a.evt:2" + hint},
      {"Event \"Night mail\" All 0:00 1:00 B\n",
       "a.evt:1" + hint + "a.evt:1: skipped: \"\\x22Night\" is not one of its day names\n"},
      {"Event All 0:00 1:00 EF=5\n",
       "a.evt:1" + hint + "a.evt:1: skipped: errorlevels are numbered E1 to E9 only\n"},
      {"Event All 0:00 1:00 !=10,20\n",
       "a.evt:1" + hint + "a.evt:1: skipped: \"!=10,20\" is not a field it knows\n"},
      {"Event All 1:00 2:00 L>0 ; Li>0 once\n", ""},
      {"Event All 1:00 2:00 Local\n", ""},
      {"Event All 1:00 2:00 Li\n", ""},
      {"; [Common] in a comment\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TempFolder folder;
    WriteFileBytes(folder.path() + "/a.evt", c.bytes);
    const ProgramRun run = Check(folder, {"a.evt"});
    // All but the summary, the last line.
    const std::size_t summary = run.output.rfind('\n', run.output.size() - 2) + 1;
    // The search for the line end starts one character before the final one. When the summary is
    // all there is, rfind finds nothing and returns npos; adding 1 wraps it to 0, so the part
    // compared is empty.
    EXPECT_EQ(run.output.substr(0, summary), c.report);
  }
}

// The report is held back only while it is short: a hint found later stands
// where its line is, and a line after the 0x1A, which the mailer never reads,
// gives none.
TEST(CheckCommand, AHintFoundLateStandsWhereItsLineIs) {
  const std::string hint =
      ": hint: the file looks written for the later mailer (XE): check it with --mailer xe";
  const std::string skipped = ": skipped: \"Sunday\" is not one of its day names";
  struct Case {
    std::string what;
    int lines_before;  // skipped ones, each a finding of 60 bytes
    std::string last;
    int hint_row;  // in the report; -1 for none
  };
  // A finding here takes 55 to 58 bytes with its line end, depending on the digits of its line
  // number. The first 1000 make 56,893 bytes, under 64 KiB (65,536), so the report is still held
  // back when the hint turns up; 1200 make 68,493, so the earlier rows are already out. Changing
  // the file name or the wording shifts these sums, and the two counts must stay on either side of
  // the limit.
  const std::vector<Case> cases = {
      {"early: at the head", 1000, "Event All 1:00 2:00 Li>0\n", 0},
      {"after 64 KiB of findings: where its line is", 1200, "Event All 1:00 2:00 Li>0\n", 1200},
      {"after the 0x1A: none", 10, "\x1a\nEvent All 1:00 2:00 Li>0\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    for (int i = 0; i < c.lines_before; ++i) bytes += "Event Sunday 1:00 2:00\n";
    TempFolder folder;
    WriteFileBytes(folder.path() + "/a.evt", bytes + c.last);
    const ProgramRun run = Check(folder, {"a.evt"});
    const std::vector<std::string> rows = Lines(run.output);
    const int hint_line = c.lines_before + 1;
    const auto at =
        std::find(rows.begin(), rows.end(), "a.evt:" + std::to_string(hint_line) + hint);
    // Rows count from 0, so 1200 findings take rows 0 to 1199 and a hint that was not moved stands
    // at row 1200.
    EXPECT_EQ(at == rows.end() ? -1 : static_cast<int>(at - rows.begin()), c.hint_row);
    // The findings keep their order around it.
    EXPECT_EQ(rows[c.hint_row == 0 ? 1 : 0], "a.evt:1" + skipped);
  }
}

// One file under each reader: every finding of a line on its own row (skipped
// ones first), near-miss lines, indented and long lines, the later mailer's
// fields and its sections.
TEST(CheckCommand, EveryFindingAsEachMailerReadsTheFile) {
  // The long line has 20 characters up to its fields, then 250 B's. The classic reader keeps 254
  // characters, that is 234 of the B's, and loses the other 16 and the " C"; XE reads the line
  // whole and reports nothing for it.
  const std::string file =
      "Event Fri 22:60 23:30 T=0,0 Q\n"
      "  Event All 0:00 1:00 B\n"
      "Event All 1:00 2:00 L>0\n"
      "Event All 2:00 3:00 E1=300\n"
      "Evnet All 5:00 6:00\n"
      "Event All 3:00 4:00 A=700\n"
      "Event All 4:00 5:00 " +
      std::string(250, 'B') +
      " C\n"
      "[%TASK%==3]\n"
      "Event All 5:00 6:00\n";
  struct Case {
    std::string mailer;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"classic",
       "x.evt:8: hint: the file looks written for the later mailer (XE): check it with --mailer "
       "xe\n"
       "x.evt:1: skipped: the first number of T= must be 1 to 8\n"
       "x.evt:1: skipped: \"Q\" is not a field it knows\n"
       "x.evt:1: misread: the start 22:60 is read as 23:00\n"
       "x.evt:2: ignored: the mailer does not read this as an event line: it starts with blanks\n"
       "x.evt:5: ignored: the mailer does not read this as an event line: \"Evnet\" is not Event\n"
       "x.evt:7: misread: lost after 254 characters: \"BBBBBBBBB...\"\n"
       "6 event lines: 1 skipped, 2 misread, 0 shadowed, 2 ignored\n"},
      {"xe",
       "x.evt:1: skipped: the first number of T= must be 1 to 8\n"
       "x.evt:1: skipped: Q= must be followed by a number\n"
       "x.evt:1: misread: the start 22:60 is read as 23:00\n"
       "x.evt:3: skipped: \"L>0\" is refused: use Li>0\n"
       "x.evt:4: misread: \"E1=300\" is read as 44\n"
       "x.evt:5: ignored: the mailer does not read this as an event line: \"Evnet\" is not Event\n"
       "x.evt:6: skipped: the wait A= must be a number 0 to 655\n"
       "x.evt:9: restricted: read only by task 3\n"
       "7 event lines: 3 skipped, 2 misread, 0 shadowed, 1 ignored, 1 restricted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mailer);
    TempFolder folder;
    WriteFileBytes(folder.path() + "/x.evt", file);
    const ProgramRun run = RunToEnd({.folder = folder.path(),
                                     .arguments = {"--check", "--mailer", c.mailer, "x.evt"},
                                     .error_apart = true},
                                    "");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, c.report);
    EXPECT_EQ(run.error, "");
  }
}

TEST(CheckCommand, TheMailerWhoseReadingIsFollowed) {
  const std::string try_help = "Try 'skedwiz --help' for more information.\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string error;
  };
  const std::string summary = "1 event line: 0 skipped, 0 misread, 0 shadowed\n";
  const std::string hint =
      "x.evt:1: hint: the file looks written for the later mailer (XE): check it with --mailer "
      "xe\n";
  // Without --mailer the classic reading applies, so the first two rows are alike. The option may
  // be shortened, but its value must be in lower case. A hint alone leaves the status at 0. Each
  // wrong use of the options ends with status 2 before anything is written to standard output, and
  // an argument quoted in the message is escaped as file contents are.
  const std::vector<Case> cases = {
      {{"--check", "x.evt"}, 0, hint + summary, ""},
      {{"--check", "--mailer", "classic", "x.evt"}, 0, hint + summary, ""},
      {{"--mailer=xe", "--check", "x.evt"}, 0, summary, ""},
      {{"--check", "--mail", "xe", "x.evt"}, 0, summary, ""},
      {{"--check", "--mailer", "XE", "x.evt"},
       2,
       "",
       "skedwiz: invalid argument 'XE' for '--mailer' (classic or xe)\n" + try_help},
      {{"--check", "x.evt", "--mailer"},
       2,
       "",
       "skedwiz: option '--mailer' requires an argument (classic or xe)\n" + try_help},
      {{"--mailer", "xe", "x.evt"},
       2,
       "",
       "skedwiz: unexpected argument 'x.evt' (only --check and --week take files)\n" + try_help},
      {{"--mailer", "\x1b]2;x\x07"},
       2,
       "",
       "skedwiz: invalid argument '\\x1B]2;x\\x07' for '--mailer' (classic or xe)\n" + try_help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TempFolder folder;
    WriteFileBytes(folder.path() + "/x.evt", "Event All 1:00 2:00 Li>0\r\n");
    const ProgramRun run =
        RunToEnd({.folder = folder.path(), .arguments = c.arguments, .error_apart = true}, "");
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
  }
}

// --- Large files of three shapes ---

// 64 bits of FNV-1a: what a report is compared by.
std::uint64_t Digest(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    // The byte goes in before the multiplication, which is what sets FNV-1a apart from FNV-1. The
    // cast keeps a signed char from spreading its sign over the upper bits, which would make the
    // digest depend on the platform. The product wraps at 64 bits, as unsigned arithmetic does.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Of a chart, the day rows and the legend's rows of the events read, with the
// rows they are carried over to: what the chart of a file without skipped
// lines (in its first 255) has always shown, whatever its heading and key say.
std::string ChartAndEvents(const std::string& chart) {
  std::string kept;
  // Remembers whether the latest row that was not a carried-over one was an event's, because a
  // carried-over row does not itself say what it belongs to.
  bool in_kept_row = false;
  for (const std::string& line : Lines(chart)) {
    const bool day = line.size() == 52 && std::find(std::begin(kDays), std::end(kDays),
                                                    line.substr(0, 3)) != std::end(kDays);
    // An event's row starts with one character, two blanks and then text, as in "A  -:1  All
    // 0:00-1:00". The length is tested first, so that the characters looked at exist. A skipped
    // line's row has the same form and is told apart by its text alone.
    const bool event = line.size() > 3 && line[0] != ' ' && line.substr(1, 2) == "  " &&
                       line[3] != ' ' && line.find("  skipped: ") == std::string::npos;
    const bool carried = line.rfind("   ", 0) == 0;
    // A carried-over row shares the fate of the row above it. Any other row that is not an
    // event's, a day row included, clears the state, so indented text under the heading or the key
    // is left out.
    in_kept_row = event || (carried && in_kept_row);
    if (day || in_kept_row) kept += line + "\n";
  }
  return kept;
}

// What the reports of large files of the three shapes the schedule is measured
// on have always said: the digests of each command's output under each reader
// (of the chart, its rows and its events).
TEST(CheckCommand, TheReportsOfLargeFilesOfEachShapeStayAsTheyWere) {
  struct Case {
    std::string shape;
    int lines;
    std::uint64_t check_classic, check_xe, week_classic, week_xe;
  };
  // For a shape whose --week digest is the same at 3000 and at 30000 lines, the rows kept from the
  // chart do not change with the length of the file. A digest shows that a report changed, not
  // where: to judge a mismatch, compare the output itself.
  const std::vector<Case> cases = {
      {"random", 3000, 0x129f69ac6ed259f8ULL, 0xa29a33c87929a38cULL, 0xee543a21963aa418ULL,
       0xa7e157744d4b6763ULL},
      {"random", 30000, 0xfeac1f07df5bba30ULL, 0xf00e513e48eb2797ULL, 0xee543a21963aa418ULL,
       0xa7e157744d4b6763ULL},
      {"whole day", 3000, 0x6610316f4561e923ULL, 0x42c6554c16c71ab0ULL, 0x440bb1be0f39be57ULL,
       0xe990e7f3d9428f6fULL},
      {"whole day", 30000, 0x7a43de6c66f1e0d0ULL, 0x45aa0ccb64bf48b1ULL, 0x440bb1be0f39be57ULL,
       0xe990e7f3d9428f6fULL},
      {"forced, all-day, below", 3000, 0xd10edf4ec7657901ULL, 0x9fd4ca9601be9e77ULL,
       0x51b2dfb4921b7fafULL, 0x60bd19b337edf0d9ULL},
      {"forced, all-day, below", 30000, 0x0e18b2dc8859a833ULL, 0x1c4e9a3945f51702ULL,
       0x97643c716f3efc69ULL, 0x60bd19b337edf0d9ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape + " " + std::to_string(c.lines));
    std::string bytes;
    if (c.shape == "random") {
      bytes = RandomValidLines(c.lines);
    } else if (c.shape == "whole day") {
      bytes = Repeated("Event All 0:00 24:00\n", c.lines);
    } else {
      // The shape with three parts, and the one built for any other name: 3000 gives 900 forced
      // lines, one all-day line and 900 lines below it, 1801 in all. The multiplication comes
      // first, so the integer division loses nothing here.
      bytes = Repeated("Event All 0:00 0:01 F\n", c.lines * 3 / 10) + "Event All 0:00 24:00\n" +
              Repeated("Event All 12:00 13:00\n", c.lines * 3 / 10);
    }
    TempFolder folder;
    WriteFileBytes(folder.path() + "/s.evt", bytes);
    std::vector<std::uint64_t> digests;
    // The command is the outer loop and the reader the inner one, so the digests arrive as check
    // classic, check xe, week classic, week xe. The list compared at the end must keep that order.
    for (const std::string command : {"--check", "--week"}) {
      for (const std::string mailer : {"classic", "xe"}) {
        const ProgramRun run = RunToEnd(
            {.folder = folder.path(), .arguments = {command, "--mailer", mailer, "s.evt"}}, "");
        EXPECT_EQ(run.exit_status, command == "--check" ? 1 : 0) << command << " " << mailer;
        digests.push_back(Digest(command == "--week" ? ChartAndEvents(run.output) : run.output));
      }
    }
    EXPECT_EQ(digests,
              (std::vector<std::uint64_t>{c.check_classic, c.check_xe, c.week_classic, c.week_xe}));
  }
}

// Under any memory limit the program starts with, the reports either come out
// whole or say that memory ran out: never an abort.
TEST(CheckCommand, OutOfMemoryIsSaidAtEveryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
#else
  TempFolder folder;
  std::string file;
  for (int i = 0; i < 30000; ++i) {
    // The start runs from 0 to 1438, so the end, one minute later, is 23:59 at the latest and no
    // event crosses midnight. As 7 and 1439 have no common factor, 1439 lines in a row all have
    // different starts.
    const int start = (i * 7) % 1439;
    file += "Event " + std::string(kDays[i % 7]) + " " + ClockText(start) + " " +
            ClockText(start + 1) + " B E1=" + std::to_string(i) + "\r\n";
  }
  WriteFileBytes(folder.path() + "/many.evt", file);
  int started = 0;
  for (const int kib : {2048, 2560, 3072, 3584, 4096, 6144, 8192, 12288, 16384, 32768}) {
    // ulimit -v sets the address space in KiB for the shell, and exec turns that shell into the
    // program with the limit still in force. The word after the script becomes $0, here the
    // program's path, and the arguments follow as "$@".
    const std::string limit = "ulimit -v " + std::to_string(kib) + "; exec \"$0\" \"$@\"";
    const std::vector<std::string> shell = {"/bin/sh", "-c", limit, SKEDWIZ_PROGRAM};
    // A run with --version tells whether the program can start at all under this limit. Without
    // it, a failure of the loader would look like a failure of the command.
    const ProgramRun version =
        RunToEnd({.folder = folder.path(), .arguments = {"--version"}}, "", shell);
    if (version.exit_status != 0) continue;  // it does not start with so little
    ++started;
    for (const std::string command : {"--check", "--week"}) {
      SCOPED_TRACE(command + " under " + std::to_string(kib) + " KiB");
      const ProgramRun run = RunToEnd(
          {.folder = folder.path(), .arguments = {command, "many.evt"}, .error_apart = true}, "",
          shell);
      if (run.exit_status == 2) {
        EXPECT_EQ(run.error, "skedwiz: many.evt: Out of memory\n");
      } else {
        EXPECT_EQ(run.exit_status, command == "--check" ? 1 : 0) << run.error;
        EXPECT_EQ(run.error, "");
      }
    }
  }
  // Had the program started under none of the limits, the loop would have compared nothing and
  // still passed.
  EXPECT_GT(started, 0);
#endif
}

// Address space for the whole program: far less than the largest file the
// commands read, so only a program that reads in bounded memory gets through.
// AddressSanitizer reserves far more than any such limit for itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kMemoryLimit = "";
#else
// Stands in front of the exec in the shell's script, so it has to end with its own semicolon.
// 32768 KiB is 32 MiB.
constexpr const char* kMemoryLimit = "ulimit -v 32768; ";
#endif

TEST(CheckCommand, AFileWithoutEndIsAReadingFailureInBoundedMemory) {
  TempFolder folder;
  const std::string sparse = folder.path() + "/huge.evt";
  const int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // The shift is done in off_t because 200 << 30 does not fit a 32-bit int. The file has a length
  // but no data blocks, so it takes hardly any room on the disk.
  ASSERT_EQ(ftruncate(fd, off_t{200} << 30), 0) << "200 GB sparse file";
  close(fd);
  const std::vector<std::string> shell = {
      "/bin/sh", "-c", std::string(kMemoryLimit) + "exec \"$0\" \"$@\"", SKEDWIZ_PROGRAM};
  for (const std::string command : {"--check", "--week"}) {
    // Two ways of having no end in reach: a regular file whose size can be asked for beforehand,
    // and a device that goes on giving zero bytes. Neither holds a line end, so waiting for a
    // complete line would use up the memory.
    for (const std::string& file : {std::string("huge.evt"), std::string("/dev/zero")}) {
      SCOPED_TRACE(command + " " + file);
      const ProgramRun run = RunToEnd(
          {.folder = folder.path(), .arguments = {command, file}, .error_apart = true}, "", shell);
      EXPECT_EQ(run.exit_status, 2);
      EXPECT_EQ(run.error, "skedwiz: " + file + ": File too large\n");
      if (command == "--check") {
        // --check still prints its summary, with nothing counted; --week has no chart to draw and
        // prints nothing.
        EXPECT_EQ(run.output, "0 event lines: 0 skipped, 0 misread, 0 shadowed\n");
      } else {
        EXPECT_EQ(run.output, "");
      }
    }
  }
}

}  // namespace
}  // namespace skedwiz
