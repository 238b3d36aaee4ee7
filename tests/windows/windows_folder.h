// A fresh folder in the system's temporary folder for a Windows test, removed
// with what is in it at the end; names are UTF-8, as the program holds them.
#pragma once

#include <windows.h>

#include <string>

namespace skedwiz::testing {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

class WindowsFolder {
 public:
  WindowsFolder();
  ~WindowsFolder();
  WindowsFolder(const WindowsFolder&) = delete;
  WindowsFolder& operator=(const WindowsFolder&) = delete;
  // The folder's full path with a drive letter and "\" separators, no closing one.
  const std::string& path() const { return path_; }
  // A name inside the folder.
  std::string Inside(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// The whole content of a file, read through a handle of its own that lets
// others read and write.
std::string FileContent(const std::string& name);
void WriteFileContent(const std::string& name, const std::string& bytes);

}  // namespace skedwiz::testing
