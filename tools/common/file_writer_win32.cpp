// The file writer over Win32: the name taken to the file it ends at by the
// host (GetFinalPathNameByHandleW, which follows symbolic links), the new
// file made beside that file, flushed, and put in its place by ReplaceFileW
// (which keeps the old file's attributes and security) or, for a new name,
// by MoveFileExW. A console handler removes the new file on Ctrl+C and the
// other console breaks.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "file_writer.h"
#include "file_writer_win32.h"

namespace toolfiles {
namespace {

// The longest name the host's wide calls take.
constexpr DWORD pathCapacity = 32768;

// The name as given, where the data goes, and the new file's name. Static,
// so that the console handler can reach the new file's name; one writer at
// a time uses them.
wchar_t given[pathCapacity];
wchar_t target[pathCapacity];
wchar_t temporary[pathCapacity];

// 1 while `temporary` names a file that a break must remove.
volatile LONG temporaryExists = 0;
bool handlerInstalled = false;

// On a thread of the host's own: removes the new file (opened with
// FILE_SHARE_DELETE, so it goes when the ending process closes it) and
// passes the event on to the next handler, in the end the host's, which
// ends the process.
BOOL WINAPI onConsoleBreak(DWORD) {
  if (InterlockedCompareExchange(&temporaryExists, 0, 1) == 1) DeleteFileW(temporary);
  return FALSE;
}

bool fail(Failure& failure, DWORD error, const char* step = "write") {
  failure.step = step;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), failure.reason,
                                sizeof failure.reason, nullptr);
  // The host's text ends with a full stop and a line end: the message
  // around it has its own.
  while (length > 0 && (failure.reason[length - 1] == '\r' || failure.reason[length - 1] == '\n' ||
                        failure.reason[length - 1] == '.' || failure.reason[length - 1] == ' ')) {
    --length;
  }
  failure.reason[length] = '\0';
  if (length == 0) std::snprintf(failure.reason, sizeof failure.reason, "error %lu", error);
  return false;
}

// The length of the folder part of a path, its last separator included.
std::size_t folderLength(const wchar_t* path) {
  std::size_t folder = 0;
  for (std::size_t i = 0; path[i] != L'\0'; ++i) {
    if (path[i] == L'\\' || path[i] == L'/' || (i == 1 && path[i] == L':')) folder = i + 1;
  }
  return folder;
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool FileWriter::open(const char* name, Failure& failure) {
  abandon();
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, given, pathCapacity) == 0) {
    return fail(failure, GetLastError());
  }
  if (given[0] == L'\0') return fail(failure, ERROR_PATH_NOT_FOUND);
  // What the name is: asked of a handle with no access, which any file,
  // folder or device grants.
  HANDLE probe =
      CreateFileW(given, 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  existed_ = probe != INVALID_HANDLE_VALUE;
  direct_ = false;
  if (!existed_) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      // A device that no handle without access reaches: written directly
      // if it opens for writing at all.
      HANDLE device =
          CreateFileW(given, GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
      if (device == INVALID_HANDLE_VALUE) return fail(failure, error);
      if (GetFileType(device) == FILE_TYPE_DISK) {
        CloseHandle(device);
        return fail(failure, error);
      }
      handle_ = device;
      direct_ = true;
      open_ = true;
      return true;
    }
    const DWORD length = GetFullPathNameW(given, pathCapacity, target, nullptr);
    if (length == 0 || length >= pathCapacity) return fail(failure, GetLastError());
  } else if (GetFileType(probe) != FILE_TYPE_DISK) {
    // A console, a pipe or another device: written in place.
    CloseHandle(probe);
    HANDLE device = CreateFileW(given, GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return fail(failure, GetLastError());
    handle_ = device;
    direct_ = true;
    open_ = true;
    return true;
  } else {
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL known = GetFileInformationByHandle(probe, &information);
    const DWORD length =
        known ? GetFinalPathNameByHandleW(probe, target, pathCapacity, FILE_NAME_NORMALIZED) : 0;
    const DWORD error = GetLastError();
    CloseHandle(probe);
    if (!known) return fail(failure, error);
    // A folder, and a file with the read-only attribute, are refused as
    // the host refuses writing them.
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) !=
        0) {
      return fail(failure, ERROR_ACCESS_DENIED);
    }
    mode_ = information.dwFileAttributes;
    if (length == 0 || length >= pathCapacity) {
      const DWORD full = GetFullPathNameW(given, pathCapacity, target, nullptr);
      if (full == 0 || full >= pathCapacity) return fail(failure, GetLastError());
    }
  }
  // The new file: the prefix and eight hexadecimal digits, in the folder
  // of the target, made only where no file of that name is.
  const std::size_t folder = folderLength(target);
  std::size_t prefix = 0;
  while (prefix_[prefix] != '\0') ++prefix;
  if (folder + prefix + 9 > pathCapacity) return fail(failure, ERROR_FILENAME_EXCED_RANGE);
  std::memcpy(temporary, target, folder * sizeof(wchar_t));
  for (std::size_t i = 0; i < prefix; ++i) {
    temporary[folder + i] = static_cast<wchar_t>(static_cast<unsigned char>(prefix_[i]));
  }
  wchar_t* const digits = temporary + folder + prefix;
  DWORD seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    seed = seed * 1664525u + 1013904223u;
    for (int i = 0; i < 8; ++i) digits[i] = L"0123456789abcdef"[(seed >> (28 - 4 * i)) & 15];
    digits[8] = L'\0';
    file = CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return fail(failure, error);
  InterlockedExchange(&temporaryExists, 1);
  if (!handlerInstalled) handlerInstalled = SetConsoleCtrlHandler(onConsoleBreak, TRUE) != 0;
  handle_ = file;
  open_ = true;
  return true;
}

bool FileWriter::write(const void* bytes, std::size_t count, Failure& failure) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const DWORD part = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(handle_, at, part, &written, nullptr)) {
      const DWORD error = GetLastError();
      abandon();
      return fail(failure, error);
    }
    at += written;
    count -= written;
  }
  return true;
}

bool FileWriter::commit(Failure& failure) {
  if (direct_) {
    HANDLE device = handle_;
    handle_ = nullptr;
    open_ = false;
    return CloseHandle(device) != 0 || fail(failure, GetLastError());
  }
  if (!FlushFileBuffers(handle_)) {
    const DWORD error = GetLastError();
    abandon();
    return fail(failure, error);
  }
  HANDLE file = handle_;
  handle_ = nullptr;
  if (!CloseHandle(file)) {
    const DWORD error = GetLastError();
    abandon();
    return fail(failure, error);
  }
  // The attributes that a user sets (hidden, system, archive) taken over
  // by the new file, whatever the host's ReplaceFileW keeps itself.
  constexpr DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (existed_ && (mode_ & settable) != 0 &&
      !SetFileAttributesW(temporary, static_cast<DWORD>(mode_) & settable)) {
    const DWORD error = GetLastError();
    abandon();
    return fail(failure, error);
  }
  const BOOL replaced =
      existed_ ? ReplaceFileW(target, temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr)
               : MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) {
    const DWORD error = GetLastError();
    abandon();
    return fail(failure, error, "replace");
  }
  InterlockedExchange(&temporaryExists, 0);
  open_ = false;
  return true;
}

void FileWriter::abandon() {
  if (!open_) return;
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
  if (!direct_ && InterlockedExchange(&temporaryExists, 0) == 1) DeleteFileW(temporary);
  open_ = false;
}

namespace win32 {

int consoleBreak(unsigned long event) { return onConsoleBreak(event); }

}  // namespace win32
}  // namespace toolfiles
