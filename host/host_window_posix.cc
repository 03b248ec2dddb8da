#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host/form_terminal.h"
#include "host/host_window.h"
#include "platform/posix_host_api.h"
#include "platform/window.h"
#include "textops/ascii.h"

namespace {

// The one window of this process; the add-on reaches it by handle.
constexpr uintptr_t kMainWindowHandle = 0x4B59;
HostSession* g_session = nullptr;

intptr_t SendMessageToHost(uintptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (!g_session || window != kMainWindowHandle) return 0;
  return g_session->WindowMessage(message, wParam, lParam);
}

int IsHostWindow(uintptr_t window) { return g_session && window == kMainWindowHandle; }

int MessageBoxOfHost(uintptr_t, const char* caption, const char* text, unsigned flags) {
  if (!g_session) return 0;
  return g_session->MessageBox(caption ? caption : "", text ? text : "", flags);
}

int KeyDownOfHost(int key) { return g_session && g_session->KeyDown(key); }

int BrowseOfHost(uintptr_t, const char* title, const char* initial, char* out, int size) {
  if (!g_session || !out || size < 1) return 0;
  std::string folder = g_session->BrowseForFolder(title ? title : "", initial ? initial : "");
  if (folder.empty()) return 0;
  size_t n = folder.size() < size_t(size - 1) ? folder.size() : size_t(size - 1);
  memcpy(out, folder.data(), n);
  out[n] = 0;
  return 1;
}

// Opens the document with the desktop's opener, without waiting for it.
int ShellOpenOfHost(const char* file) {
  if (!g_session || !file || !g_session->ShellOpen(file)) return 0;
  const std::string path = textops::WithSlashes(file);
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    // A session of its own, taken before kyx waits for this process: the
    // browser stays when kyx's terminal goes, even if that happens at once.
    setsid();
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return 1;
}

// A field's value as the form gives it; empty for a name it does not know.
std::string FormValue(const KyxForm& form, const char* name) {
  int length = form.get_text(form.context, name, nullptr, 0);
  if (length <= 0) return "";
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  form.get_text(form.context, name, text.data(), length + 1);
  return std::string(text.data(), static_cast<size_t>(length));
}

std::vector<ShownField> ShownFields(const KyxForm& form) {
  std::vector<ShownField> fields;
  for (const char* name : kShownDialogFields) fields.push_back({name, FormValue(form, name)});
  return fields;
}

// The options dialog. With --interactive the user fills it in on the
// terminal. In batch use the host looks at the fields the dialog loaded,
// then does what a user who agrees does: leaves the folder field (its check
// may warn) and presses OK; or presses Cancel.
int RunFormOfHost(uintptr_t owner, const KyxForm* form) {
  if (!g_session || !form || !form->get_text || !form->fire) return platform::kIdCancel;
  const std::string caption = form->caption ? form->caption : "";
  if (g_session->Interactive()) {
    const int result = RunTerminalForm(owner, form);
    if (result != platform::kIdOk && std::cin.eof()) g_session->NoteInputEnded();
    g_session->LogDialog(caption, ShownFields(*form), result == platform::kIdOk);
    return result;
  }
  if (!g_session->AnswerDialog(caption, ShownFields(*form))) return platform::kIdCancel;
  form->fire(form->context, "TargetFolderExit");
  form->fire(form->context, "OK");
  return platform::kIdOk;
}

const KyxWindowSystem kHostWindowSystem = {
    SendMessageToHost, IsHostWindow,    MessageBoxOfHost, KeyDownOfHost,
    BrowseOfHost,      ShellOpenOfHost, RunFormOfHost,
};

class PosixHostWindow : public HostWindow {
 public:
  explicit PosixHostWindow(HostSession* session) { g_session = session; }
  ~PosixHostWindow() override { g_session = nullptr; }
  uintptr_t Handle() const override { return kMainWindowHandle; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KyxWindowSystem* kyxhost_window_system(
    void) {
  return &kHostWindowSystem;
}

std::unique_ptr<HostWindow> CreateHostWindow(HostSession* session, std::string*) {
  return std::make_unique<PosixHostWindow>(session);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool TerminalAnswersMessageBoxes() { return isatty(STDIN_FILENO) == 1; }
