// The window system on POSIX: the host process's table of window functions
// (posix_host_api.h), found once by name in the process unless a test
// installed one. Without a table the add-on runs in batch: message boxes go
// to standard error and take their first button, messages reach nobody, keys
// are up, the folder picker is cancelled. Documents are opened with xdg-open
// when a desktop session is there to show them (DISPLAY or WAYLAND_DISPLAY),
// so a batch run never starts a browser.
#include "platform/window.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/posix_host_api.h"
#include "platform/posix_path.h"

namespace platform {
namespace {

std::atomic<const KyxWindowSystem*> g_installed{nullptr};

const KyxWindowSystem* System() {
  if (const KyxWindowSystem* s = g_installed.load()) return s;
  // The host may load the add-on before it sets its table up, so a miss is
  // not remembered.
  static std::atomic<const KyxWindowSystem*> found{nullptr};
  if (const KyxWindowSystem* s = found.load()) return s;
  auto getter =
      reinterpret_cast<KyxWindowSystemGetter>(dlsym(RTLD_DEFAULT, "kyxhost_window_system"));
  const KyxWindowSystem* s = getter ? getter() : nullptr;
  found.store(s);
  return s;
}

// The answer of a box's first button, by button style (low four bits).
int FirstButton(unsigned flags) {
  // clang-format off
  static const int kFirst[] = {
      kIdOk,   // MB_OK
      kIdOk,   // MB_OKCANCEL
      3,       // MB_ABORTRETRYIGNORE: IDABORT
      kIdYes,  // MB_YESNOCANCEL
      kIdYes,  // MB_YESNO
      4,       // MB_RETRYCANCEL: IDRETRY
      kIdCancel,  // MB_CANCELTRYCONTINUE
  };
  // clang-format on
  unsigned style = flags & 0xF;
  return style < sizeof kFirst / sizeof kFirst[0] ? kFirst[style] : kIdOk;
}

// The file that execv would run for name, searched in PATH like a shell.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t pos = 0; pos <= dirs.size();) {
    size_t colon = dirs.find(':', pos);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(pos, colon - pos);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    pos = colon + 1;
  }
  return "";
}

// Starts program with args in its own session, detached from us (a double
// fork, so no child is left for us to reap). Returns the program's process
// id, or 0 when it could not be started.
pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  pid_t middle = fork();
  if (middle < 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (middle == 0) {
    // Only async-signal-safe calls from here on.
    setsid();
    pid_t child = fork();
    if (child != 0) {
      if (write(fds[1], &child, sizeof child) < 0) _exit(1);
      _exit(child > 0 ? 0 : 1);
    }
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
    }
    execv(program.c_str(), argv.data());
    int code = errno;
    pid_t failed = -code;
    if (write(fds[1], &failed, sizeof failed) < 0) _exit(127);
    _exit(127);
  }
  close(fds[1]);
  pid_t child = 0, report = 0;
  // First the middle process names the child; then the pipe closes on a
  // successful exec, or the child reports its exec error.
  if (read(fds[0], &child, sizeof child) != sizeof child) child = 0;
  if (child > 0 && read(fds[0], &report, sizeof report) == sizeof report && report < 0) child = 0;
  close(fds[0]);
  int status;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return child > 0 ? child : 0;
}

bool HaveDesktop() {
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// The opener's process id, 0 when there is no desktop or no opener.
pid_t OpenWithDesktop(const std::string& file) {
  if (!HaveDesktop()) return 0;
  std::string opener = FindProgram("xdg-open");
  return opener.empty() ? 0 : SpawnDetached(opener, {posix::NativePath(file)});
}

// Splits a command line at blanks; double quotes group, as Windows programs
// read their parameters.
std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

}  // namespace

void SetPosixWindowSystem(const KyxWindowSystem* system) { g_installed.store(system); }

const KyxWindowSystem* PosixWindowSystem() { return System(); }

intptr_t SendWindowMessage(WindowRef window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  const KyxWindowSystem* s = System();
  return s && s->send_message ? s->send_message(window, message, wParam, lParam) : 0;
}

bool IsWindow(WindowRef window) {
  const KyxWindowSystem* s = System();
  return s && s->is_window && s->is_window(window) != 0;
}

int MessageBox(WindowRef owner, const std::string& caption, const std::string& text,
               unsigned flags) {
  const KyxWindowSystem* s = System();
  if (s && s->message_box) return s->message_box(owner, caption.c_str(), text.c_str(), flags);
  fprintf(stderr, "[message box 0x%x] %s: %s\n", flags, caption.c_str(), text.c_str());
  return FirstButton(flags);
}

bool IsKeyDown(int virtualKey) {
  const KyxWindowSystem* s = System();
  return s && s->is_key_down && s->is_key_down(virtualKey) != 0;
}

uintptr_t ShowWaitCursor() { return 0; }
void RestoreCursor(uintptr_t) {}

bool ShellOpen(const std::string& file, int) {
  const KyxWindowSystem* s = System();
  if (s && s->shell_open) return s->shell_open(file.c_str()) != 0;
  return OpenWithDesktop(file) != 0;
}

ProcessRef RunProgram(const std::string& file, const std::string& parameters,
                      const std::string& verb) {
  if (file.empty()) return static_cast<ProcessRef>(OpenWithDesktop(parameters));
  std::string native = posix::NativePath(file);
  if ((verb.empty() || verb == "open") && access(native.c_str(), X_OK) != 0) {
    return static_cast<ProcessRef>(OpenWithDesktop(file));  // a document
  }
  std::string program = FindProgram(native);
  if (program.empty()) return 0;
  return static_cast<ProcessRef>(SpawnDetached(program, SplitParameters(parameters)));
}

// Detached children need no handle to be closed.
void CloseProcess(ProcessRef) {}

std::string BrowseForFolder(WindowRef owner, const std::string& title,
                            const std::string& initialFolder) {
  const KyxWindowSystem* s = System();
  if (!s || !s->browse_for_folder) return "";
  std::vector<char> out(4096, 0);
  if (!s->browse_for_folder(owner, title.c_str(), initialFolder.c_str(), out.data(),
                            static_cast<int>(out.size()))) {
    return "";
  }
  out.back() = 0;
  return out.data();
}

// Callers pick the NT code paths (extended range locks and the like), which
// are the ones this layer implements.
bool IsWinNT4OrLater() { return true; }
bool IsWin95() { return false; }

}  // namespace platform
