#include "testing/links.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "testing/scratch_folder.h"

namespace kyxtest {
namespace {

// wine's own conversions between its drives and Unix paths (kernel32
// exports them under wine only); the results are the process heap's.
using UnixNameFn = char*(CDECL*)(const wchar_t*);
using DosNameFn = wchar_t*(CDECL*)(const char*);

template <typename Fn>
Fn WineFunction(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

bool UnderWine() { return WineFunction<UnixNameFn>("wine_get_unix_file_name") != nullptr; }

std::string UnixPath(const std::string& path) {
  std::string system = SystemPath(path);
  int n = MultiByteToWideChar(CP_ACP, 0, system.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(n > 0 ? n : 1);
  MultiByteToWideChar(CP_ACP, 0, system.c_str(), -1, wide.data(), n);
  char* unix = WineFunction<UnixNameFn>("wine_get_unix_file_name")(wide.data());
  if (unix == nullptr) return std::string();
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Runs a Unix shell command on wine's machine (wine starts a Unix
// executable it is given) and waits until it is done; true when it
// succeeded. Neither its end nor its exit code reach the process handle, so
// the shell writes the exit code into a marker file last, which this side
// waits for and reads.
bool RunUnix(const std::string& command) {
  char temp[MAX_PATH + 1];
  static int counter = 0;
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) return false;
  std::string marker = std::string(temp) + "kyxtest-links-" +
                       std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
  std::string unixMarker = UnixPath(marker);
  wchar_t* dos = WineFunction<DosNameFn>("wine_get_dos_file_name")("/bin/sh");
  if (dos == nullptr || unixMarker.empty()) return false;
  std::wstring file = dos;
  HeapFree(GetProcessHeap(), 0, dos);
  std::string line = "/bin/sh -c \"" + command + "; echo $? > '" + unixMarker + "'\"";
  std::wstring wideLine(line.begin(), line.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(file.c_str(), &wideLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int waited = 0; waited < 30000; waited += 10) {
    HANDLE h = CreateFileA(marker.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      char code[8] = {};
      DWORD got = 0;
      bool read = ::ReadFile(h, code, sizeof code - 1, &got, nullptr) && got > 0;
      CloseHandle(h);
      if (read && code[got - 1] == '\n') {  // the whole line is there
        DeleteFileA(marker.c_str());
        return code[0] == '0' && code[1] == '\n';
      }
    }
    Sleep(10);
  }
  return false;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

bool MakeSymbolicLink(const std::string& target, const std::string& link, bool toFolder) {
  const DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  std::string linkPath = SystemPath(link);
  if (!UnderWine())
    return CreateSymbolicLinkA(linkPath.c_str(), SystemPath(target).c_str(),
                               (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | kUnprivileged) != 0;
  std::string unixTarget = UnixPath(target), unixLink = UnixPath(link);
  return !unixTarget.empty() && !unixLink.empty() &&
         RunUnix("ln -s " + Quoted(unixTarget) + " " + Quoted(unixLink));
}

bool RemoveSymbolicLink(const std::string& link) {
  std::string path = SystemPath(link);
  if (UnderWine()) {
    // wine's own deletion goes to what a link leads to.
    std::string unixLink = UnixPath(link);
    return !unixLink.empty() && RunUnix("rm -f " + Quoted(unixLink));
  }
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path.c_str()) != 0
                                                 : DeleteFileA(path.c_str()) != 0;
}

}  // namespace kyxtest
