/*
 * Makes large event texts in memory for tests. The picks come from a small generator that starts
 * from the same state in each call, so equal arguments give equal bytes.
 */
#include "support/large_event_files.h"

#include <cstdint>
#include <vector>

#include "mailer/event_reader.h"

namespace skedwiz::testing {
namespace {

class ShapeLines {
 public:
  std::uint32_t Next(std::uint32_t below) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat in short cycles, so the upper 31 are used. `below`
    // must not be 0.
    return static_cast<std::uint32_t>(state_ >> 33) % below;
  }

 private:
  std::uint64_t state_ = 7;
};

}  // namespace

std::string RandomValidLines(int lines) {
  const std::vector<std::string> days = {"All", "Week", "WkEnd", "Mon", "Tue|Thu", "Sat", "Sun"};
  const std::vector<std::string> flags = {"", " R", " B", " F", " D", " C M", " N X", " R B F"};
  ShapeLines random;
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    const auto start = static_cast<int>(random.Next(1440));
    // The end lies between the start and 1440: a start of 1439 draws from Next(2), giving 1439 or
    // 1440.
    const auto end =
        start + static_cast<int>(random.Next(static_cast<std::uint32_t>(1441 - start)));
    const std::string& day = days[random.Next(static_cast<std::uint32_t>(days.size()))];
    const std::string& flag = flags[random.Next(static_cast<std::uint32_t>(flags.size()))];
    bytes += "Event " + day + " " + ClockText(start) + " " + ClockText(end) + flag + "\n";
  }
  return bytes;
}

std::string Repeated(const std::string& line, int times) {
  std::string bytes;
  bytes.reserve(line.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) bytes += line;
  return bytes;
}

}  // namespace skedwiz::testing
