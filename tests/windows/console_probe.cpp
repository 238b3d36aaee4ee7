// A small Windows program for the whole-program harness under Wine: it takes
// the console as the program does and shows what arrives.
//
// On a console: "size ROWSxCOLUMNS" and "raw" (the input mode), then for each read "keys" and the
// bytes in hexadecimal, "resized ROWSxCOLUMNS" or "interrupted"/"hung up"; "q" ends it (exit 0), an
// interruption ends it with 130, a hang-up with 129. With standard input or output not a console it
// says "plain" and copies standard input to standard output, each line in brackets, then exits
// with 3. Given a file name, it also writes its exit status there as it ends, for a test whose
// terminal has gone away.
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
  // Drawn with the renderer's kind of sequences: bold on, bold off.
  DWORD input_mode = 0;
  GetConsoleMode(console.input, &input_mode);
  const bool processed = (input_mode & ENABLE_PROCESSED_INPUT) != 0;
  Say(console,
      "\x1b[1mprobe\x1b[0m size " + SizeText(console) + (processed ? " processed" : " raw"));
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

}  // namespace

void NoteStatus(int argc, char** argv, int status) {
  if (argc < 2) return;
  if (FILE* note = std::fopen(argv[1], "w")) {
    std::fprintf(note, "%d\n", status);
    std::fclose(note);
  }
}

int main(int argc, char** argv) {
  WindowsConsole console;
  if (!skedwiz::EnterConsoleModes(console, GetStdHandle(STD_INPUT_HANDLE),
                                  GetStdHandle(STD_OUTPUT_HANDLE))) {
    skedwiz::GiveBackConsoleModes(console);
    const int status = CopyPlain();
    NoteStatus(argc, argv, status);
    return status;
  }
  const int status = Probe(console);
  skedwiz::GiveBackConsoleModes(console);
  NoteStatus(argc, argv, status);
  skedwiz::ConsoleRunEnded();
  return status;
}
