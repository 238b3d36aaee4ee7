// Reading a whole file, for the commands that only read event files (--check,
// --week). One header; a POSIX and a Windows implementation.
#pragma once

#include <string>

#include "driver/event_file_system.h"

namespace skedwiz {

// The file's bytes, whatever it is (a pipe too); false with the system's error
// when it can't be read. Others may go on writing it meanwhile.
bool ReadWholeFile(const std::string& path, std::string& bytes, SystemError& error);
// Something of that name exists (a link that leads nowhere too).
bool EntryExists(const std::string& path);

}  // namespace skedwiz
