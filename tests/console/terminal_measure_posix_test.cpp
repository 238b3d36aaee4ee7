// What one scripted run costs on a terminal: the write calls and the bytes
// each typed key makes. The output goes into a packet socket, which keeps every
// write call apart, so each one can be told from the next.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/bytes.h"
#include "support/console_fixture.h"
#include "support/drawn_console.h"
#include "support/vterm_oracle.h"

namespace skedwiz {
namespace {

using testing::VtermOracle;

TEST(TerminalCost, OneWritePerKeyAndOneBytePerEchoedCharacter) {
  const std::string keys =
      "Tue|Thx\x7fu\r"  // a slip mended with Backspace
      "22:00\r"
      "abc\r"  // not a number: Redo from start
      "5\r"
      "y\r";
  int key_pipe[2];
  int packets[2];
  ASSERT_EQ(pipe(key_pipe), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, packets), 0);
  ASSERT_EQ(write(key_pipe[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(key_pipe[1]);
  Console console;
  AttachConsoleAs(console, key_pipe[0], packets[0],
                  TerminalSetup{InputMode::kRaw, OutputMode::kScreen, 25, 80});

  testing::DrawBanner(console,
                      {"Banner line 1", "Banner line 2", "Banner line 3", "Banner line 4"});
  AskText(console, "Enter the days you want this function to run: ", QuestionMark::kNone);
  AskText(console, "Enter the starting time of this event ##:## ", QuestionMark::kShown);
  AskInteger(console, "How many minutes", QuestionMark::kShown);
  AskText(console, "Should I write it", QuestionMark::kShown);
  Flush(console.terminal, console.screen);

  std::vector<std::string> writes;
  char buffer[65536];
  shutdown(packets[0], SHUT_WR);
  for (ssize_t n; (n = recv(packets[1], buffer, sizeof buffer, 0)) > 0;)
    writes.emplace_back(buffer, static_cast<std::size_t>(n));
  VtermOracle oracle(25, 80);
  for (const std::string& bytes : writes) oracle.Feed(bytes);
  EXPECT_EQ(DifferenceFromModel(oracle, console.screen), "");
  DetachConsole(console);
  close(key_pipe[0]);
  close(packets[0]);
  close(packets[1]);

  // One write before each key wait, one for the last drawing: a packet each.
  ASSERT_EQ(writes.size(), keys.size() + 1);
  std::size_t bytes_written = 0;
  for (const std::string& bytes : writes) bytes_written += bytes.size();
  std::cout << "run: " << keys.size() << " keys, " << writes.size() << " write calls, "
            << bytes_written << " bytes\n";
  std::cout << "write 0 (banner and first prompt): " << writes[0].size() << " bytes\n";
  std::size_t echo_bytes = 0;
  std::size_t echoed = 0;
  for (std::size_t i = 1; i < writes.size(); ++i) {
    const char key = keys[i - 1];
    std::cout << "after key " << testing::Shown(std::string(1, key)) << ": " << writes[i].size()
              << " bytes  " << testing::Shown(writes[i]) << "\n";
    if (key >= 0x20 && key <= 0x7E) {
      // A typed character is echoed as that one byte.
      EXPECT_EQ(writes[i], std::string(1, key)) << "key " << i;
      echo_bytes += writes[i].size();
      ++echoed;
    }
  }
  EXPECT_EQ(echo_bytes, echoed);
  EXPECT_EQ(writes[keys.find('\x7f') + 1], "\b \b");
}

}  // namespace
}  // namespace skedwiz
