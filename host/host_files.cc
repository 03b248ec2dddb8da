/*
 * Implements the file helpers over the engine's system layer. Failures to read become a
 * CommandError that names the file and the system's reason, and temporary names are built from the
 * process, the time and a counter.
 */
#include "host/host_files.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "grvdll/sys.h"
#include "host/command.h"

namespace kyxhost {

std::string ReadWholeFile(const std::string& path, const std::string& what) {
  grv::sys::ReadOnlyFile file;
  std::string native = grv::sys::ToNativePath(path);
  std::string bytes;
  bool ok = file.Open(native);
  char block[65536];
  size_t got = 0;
  while (ok && (ok = file.Read(block, sizeof block, &got)) && got > 0) bytes.append(block, got);
  if (!ok) {
    // Fetched before the message is put together, since later system calls could replace the code.
    int code = grv::sys::LastErrorCode();
    throw CommandError("cannot read the " + what + " " + path + ": " +
                       grv::sys::DescribeError(code));
  }
  return bytes;
}

std::string FolderOf(const std::string& path) {
  size_t sep = path.find_last_of("/\\");
  if (sep == std::string::npos) return "";
  // A separator at the very start is the root and is kept: "/x" gives "/", not an empty string.
  return sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
}

std::string SystemErrorText(const grv::Error& error) {
  int code = std::atoi(grv::ParameterValue(error.texts(), "ErrCode").c_str());
  return grv::sys::DescribeError(code);
}

TempFile::TempFile(const std::string& suffix) {
  // Shared by the whole process and atomic, so names made at the same moment, even on two threads,
  // still differ.
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007;
  path_ = grv::sys::TempFolder() + grv::sys::kSeparator + "kyx-" +
          std::to_string(grv::sys::ProcessId()) + "-" + std::to_string(stamp) + "-" +
          std::to_string(counter++) + suffix;
}

TempFile::~TempFile() { grv::sys::RemoveFile(path_); }

}  // namespace kyxhost
