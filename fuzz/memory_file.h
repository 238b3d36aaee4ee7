// Files in memory for the fuzz targets: the keys a console reads, and the output
// it writes, read back from where the last look ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace skedwiz::fuzz {

// A memory file holding `bytes`, its offset at the start. Aborts on failure.
int MemoryFile(const char* name, std::string_view bytes);

// Everything in the file from `offset` on.
std::string ReadFrom(int fd, off_t offset);

}  // namespace skedwiz::fuzz
