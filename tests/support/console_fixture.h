// A console of the test's own, attached to pipes, files or a terminal: tests
// type bytes and read the screen model or the transcript. Each fixture owns its
// console and stands for it where an operation takes a `Console&`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace skedwiz::testing {

// The program's prompt window: rows 3 to 18, the banner below it.
inline constexpr int kPromptTop = 3;
inline constexpr int kPromptBottom = 18;

// Clears the screen and sets the program's prompt window, as before its first question.
void StartPromptWindow(Console& console);

// The program's start as it draws it: the screen cleared, a rule on row 20,
// `lines` from row 21, the prompt window set and cleared. `step`, when given,
// is called after each of these with what was drawn.
void DrawBanner(Console& console, const std::vector<std::string>& lines,
                const std::function<void(const std::string&)>& step = {});

// A pipe; both ends are closed at destruction, either one earlier when the
// test says. It holds a megabyte (64 KiB on Windows), so a test can write
// what it types into it before the console reads.
struct Pipe {
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void Write(std::string_view bytes);
  void CloseRead();
  void CloseWrite();
  // Closes the write end and reads everything up to the end.
  std::string ReadAll();

  int read_fd = -1;
  int write_fd = -1;
};

// The console attached to `input_fd` and `output_fd` (one terminal both ways,
// pipes, -1 for none), read as the descriptors say or as `setup` says; given
// back at destruction.
class AttachedConsole {
 public:
  AttachedConsole(int input_fd, int output_fd);
  AttachedConsole(int input_fd, int output_fd, const TerminalSetup& setup);
  ~AttachedConsole();
  AttachedConsole(const AttachedConsole&) = delete;
  AttachedConsole& operator=(const AttachedConsole&) = delete;
  operator Console&() { return console_; }

 private:
  Console console_;
};

// The keys through one pipe (its writer gone after them), the transcript
// through another.
class PipedConsole {
 public:
  explicit PipedConsole(std::string_view keys);
  ~PipedConsole();
  PipedConsole(const PipedConsole&) = delete;
  PipedConsole& operator=(const PipedConsole&) = delete;
  operator Console&() { return console_; }
  // Gives the console back and reads all it wrote.
  std::string Transcript();

 private:
  Console console_;
  Pipe keys_;
  Pipe transcript_;
};

// Owns a pipe whose read end is the console's keyboard. The typed bytes are
// written before the operation under test runs; the write end is closed so a
// missing answer shows as the end of input instead of hanging the test.
class TypedConsole {
 public:
  explicit TypedConsole(std::string_view keys, int output_fd = -1);
  // The pipe read as the setup says (a keyboard whose keys edit the answer,
  // the characters a UTF-8 locale takes ...).
  TypedConsole(std::string_view keys, const TerminalSetup& setup, int output_fd = -1);
  ~TypedConsole();
  TypedConsole(const TypedConsole&) = delete;
  TypedConsole& operator=(const TypedConsole&) = delete;
  operator Console&() { return console_; }

  const Screen& screen() const { return console_.screen; }
  std::string Row(int row) const;  // the row with its trailing blanks dropped

 private:
  // The keyboard's pipe (or file) with the keys in it, not attached yet.
  void OpenKeys(std::string_view keys);
  Console console_;
  int read_fd_ = -1;
};

// The typed bytes of several answers, each ended by Enter.
std::string AnswerKeys(const std::vector<std::string>& answers);

// Same, with the prompt window of the program already set (rows 3 to 18).
class PromptWindowConsole {
 public:
  explicit PromptWindowConsole(std::string_view keys, int output_fd = -1);
  PromptWindowConsole(std::string_view keys, const TerminalSetup& setup, int output_fd = -1);
  operator Console&() { return console_; }

  const Screen& screen() const { return console_.screen(); }
  std::string Row(int row) const { return console_.Row(row); }

 private:
  TypedConsole console_;
};

// A terminal drawn on as a screen, in a UTF-8 locale.
inline constexpr TerminalSetup kUtf8Screen{InputMode::kRaw, OutputMode::kScreen, 0, 0,
                                           CharacterSet::kUtf8};
// Keys as a keyboard sends them (Backspace, Esc and Ctrl+C edit and break), in
// a UTF-8 locale.
inline constexpr TerminalSetup kTypedKeys{InputMode::kRaw, OutputMode::kNone, 0, 0,
                                          CharacterSet::kUtf8};
// Lines of text as redirected input gives them, in a UTF-8 locale and in another.
inline constexpr TerminalSetup kUtf8Text{InputMode::kStream, OutputMode::kNone, 0, 0,
                                         CharacterSet::kUtf8};
inline constexpr TerminalSetup kAsciiText{InputMode::kStream, OutputMode::kNone, 0, 0,
                                          CharacterSet::kAscii};
// A temporary file for a console's transcript, removed at destruction.
class TranscriptFile {
 public:
  TranscriptFile();
  ~TranscriptFile();
  TranscriptFile(const TranscriptFile&) = delete;
  TranscriptFile& operator=(const TranscriptFile&) = delete;
  int fd() const { return fd_; }
  // Everything written to it so far.
  std::string Text() const;

 private:
  int fd_ = -1;
};

// Everything the console wrote while `run` ran on it with the prompt window
// set and `keys` typed, as a plain transcript.
template <typename Run>
std::string TranscriptOf(const std::string& keys, Run run) {
  TranscriptFile file;
  {
    PromptWindowConsole console(keys, file.fd());
    run(console);
  }
  return file.Text();
}

}  // namespace skedwiz::testing
