/*
 * Makes a uniquely named folder under the temporary folder, hands its path to a test as UTF-8, and
 * deletes it with its content when the object goes. Paths are held as UTF-8 and pass through Wide
 * just before a W call, and Narrow turns the created path back. The two file helpers work on whole
 * files and throw when the open fails.
 */
#include "windows/windows_folder.h"

#include <stdexcept>

namespace skedwiz::testing {
namespace {

// Deletes depth first, because RemoveDirectoryW refuses a folder that still has entries.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following these two would recurse into the folder itself or climb to its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // DeleteFileW refuses a read-only file, so the attribute goes first. The test below still
      // uses the attributes found by the search.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &entry));
    // An open search keeps a handle on the folder, which would get in the way of removing it.
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::wstring Wide(const std::string& text) {
  // The first call only measures. With the length passed explicitly no terminator is counted, and
  // empty text gives size 0 and an empty result.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

WindowsFolder::WindowsFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD size = GetTempPathW(MAX_PATH + 1, temp);
  if (size == 0) throw std::runtime_error("no temporary folder");
  std::wstring base(temp, size);
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  // A name already taken moves on to the next number, say from -0 to -1; another error throws at
  // once instead of looping.
  for (unsigned attempt = 0;; ++attempt) {
    const std::wstring folder = base + L"\\skedwiz-" + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(GetTickCount64()) + L"-" +
                                std::to_wstring(attempt);
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      path_ = Narrow(folder);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no test folder");
  }
}

// Not run when the constructor throws, so path_ here names a folder this object created.
WindowsFolder::~WindowsFolder() {
  RemoveTree(Wide(path_));
}

std::string FileContent(const std::string& name) {
  const HANDLE file =
      CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + name);
  std::string content;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
  CloseHandle(file);
  return content;
}

void WriteFileContent(const std::string& name, const std::string& bytes) {
  // Sharing mode 0 makes the open fail while another handle has the file open for reading or
  // writing; CREATE_ALWAYS empties an existing file.
  const HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + name);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace skedwiz::testing
