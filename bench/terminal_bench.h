// Measurements of the program on a pseudo-terminal: the scripted session with
// its bytes and writes, key-to-echo latency and start-up time.
#pragma once

#include <string>
#include <vector>

namespace skedwiz::bench {

// The folder prompt: once it is on the terminal the program waits for keys.
inline constexpr char kFolderPrompt[] = "(Drive:\\directory\\):";

struct SessionRun {
  // Per step (the start, then one per key): what the terminal received, and the
  // bytes and write calls the program made (from the trace; without strace the
  // bytes are those the terminal received and the writes are unknown, -1).
  std::vector<std::string> received;
  std::vector<long> bytes;
  std::vector<int> writes;
  bool traced = false;
  bool started = false;  // the folder prompt appeared
  int exit_status = -1;
};

// Types `keys` into `program` one at a time, reading its output until it
// settles after each key. With `strace` not empty, the run is traced.
SessionRun RunSession(const std::string& program, const std::string& folder,
                      const std::string& keys, const std::string& strace);

// Key-to-echo times in seconds: at the prompt (after `ready_text`), `rounds`
// times `length` printable keys and as many Backspaces.
std::vector<double> EchoLatencies(const std::vector<std::string>& argv, const std::string& folder,
                                  const std::string& ready_text, int rounds, int length);

// Seconds from starting `argv` until `text` is on its terminal.
double StartupSeconds(const std::vector<std::string>& argv, const std::string& folder,
                      const std::string& text);

}  // namespace skedwiz::bench
