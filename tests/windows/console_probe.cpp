// A small Windows program for the whole-program harness under Wine: it takes
// the console as the program does and shows what arrives.
//
// On a console it shows "probe size ROWSxCOLUMNS raw" (the window and the
// input mode), then for each read "keys" and the bytes in hexadecimal,
// "resized ROWSxCOLUMNS", or "interrupted". "q" ends it (exit 0), an
// interruption with 130, a hang-up with 129; as it ends it says whether every
// console mode and code page is back as it found them. With standard input or
// output not a console it says "plain" and copies standard input to standard
// output, each line in brackets, then exits with 3. Given a file name, it
// writes its exit status there as it ends.
#include <windows.h>

#include <cstdio>
#include <string>

#include "console/console_device_windows.h"

namespace {

using skedwiz::ConsoleInterruption;
using skedwiz::ConsoleRead;
using skedwiz::WindowsConsole;

void Say(const WindowsConsole& console, const std::string& text) {
  skedwiz::WriteConsoleBytes(console, text + "\r\n");
}

std::string SizeText(const WindowsConsole& console) {
  const skedwiz::ConsoleSize size = skedwiz::ConsoleWindowSize(console);
  return std::to_string(size.rows) + "x" + std::to_string(size.columns);
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text += ' ';
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
  }
  return text;
}

struct ConsoleState {
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  UINT input_page = 0;
  UINT output_page = 0;
  bool operator==(const ConsoleState&) const = default;
};

ConsoleState StateOf(HANDLE input, HANDLE output) {
  ConsoleState state;
  GetConsoleMode(input, &state.input_mode);
  GetConsoleMode(output, &state.output_mode);
  state.input_page = GetConsoleCP();
  state.output_page = GetConsoleOutputCP();
  return state;
}

int CopyPlain() {
  std::printf("plain\n");
  char line[512];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::printf("[%s]\n", text.c_str());
  }
  std::fflush(stdout);
  return 3;
}

int Probe(WindowsConsole& console) {
  const bool processed =
      (StateOf(console.input, console.output).input_mode & ENABLE_PROCESSED_INPUT) != 0;
  Say(console, "probe size " + SizeText(console) + (processed ? " processed" : " raw"));
  for (;;) {
    const ConsoleRead read = skedwiz::ReadConsoleBytes(console, INFINITE);
    if (read.interruption == ConsoleInterruption::kInterrupt) {
      Say(console, "interrupted");
      return 130;
    }
    if (read.interruption == ConsoleInterruption::kHangUp) return 129;
    if (read.failed) return 2;
    if (read.resized) Say(console, "resized " + SizeText(console));
    if (!read.bytes.empty()) Say(console, "keys" + Hex(read.bytes));
    if (read.bytes.find('q') != std::string::npos) return 0;
  }
}

void NoteStatus(int argc, char** argv, int status) {
  if (argc < 2) return;
  if (FILE* note = std::fopen(argv[1], "w")) {
    std::fprintf(note, "%d\n", status);
    std::fclose(note);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const ConsoleState found = StateOf(input, output);
  WindowsConsole console;
  if (!skedwiz::EnterConsoleModes(console, input, output)) {
    skedwiz::GiveBackConsoleModes(console);
    const int status = CopyPlain();
    NoteStatus(argc, argv, status);
    return status;
  }
  const int status = Probe(console);
  skedwiz::GiveBackConsoleModes(console);
  const bool back = StateOf(input, output) == found;
  std::printf(back ? "modes given back\n" : "modes changed\n");
  std::fflush(stdout);
  NoteStatus(argc, argv, status);
  skedwiz::ConsoleRunEnded();
  return status;
}
