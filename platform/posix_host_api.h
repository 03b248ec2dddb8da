// Linux only: the window system that a host process offers to add-ons loaded
// into it. The host executable exports kyxhost_window_system() (link it with
// -rdynamic); the add-on's POSIX platform layer looks it up in the process
// with dlsym(RTLD_DEFAULT, ...). Tests inside one executable can install a
// table directly with SetPosixWindowSystem.
#pragma once
#include <cstdint>

extern "C" {

struct KyxWindowSystem {
  intptr_t (*send_message)(uintptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam);
  int (*is_window)(uintptr_t window);
  int (*message_box)(uintptr_t owner, const char* caption, const char* text, unsigned flags);
  int (*is_key_down)(int virtualKey);
  // Writes the chosen folder (at most size-1 bytes) and returns 1, or 0 when cancelled.
  int (*browse_for_folder)(uintptr_t owner, const char* title, const char* initial,
                           char* out, int size);
  // 1 when the host opened the document (e.g. with xdg-open), else 0.
  int (*shell_open)(const char* file);
};

typedef const KyxWindowSystem* (*KyxWindowSystemGetter)(void);
// Exported by a host executable.
const KyxWindowSystem* kyxhost_window_system(void);
}

namespace platform {
// nullptr restores the lookup in the process.
void SetPosixWindowSystem(const KyxWindowSystem* system);
}  // namespace platform
