// Test support for the generator's tests: a recorder that answers message
// boxes and records them (and, on Linux, the window messages sent to the
// host), the engine stand-in loaded from the build's bin folder, settings
// changed for one test and put back afterwards, and small file helpers.
//
// Message boxes: on Linux the recorder is the host's window system
// (SetPosixWindowSystem). On Windows the box is a real window; the recorder
// watches this process's dialog windows from a thread of its own, reads the
// text and presses the scripted button, so tests do not hang. Windows does
// not tell a box's icon, so there only the button bits of the flags are
// known (FlagMask).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/autostrings.h"
#include "engine/grv_wrapper.h"
#include "grvdll/host_layout.h"
#include "grvdll/testing/db_builder.h"
#include "settings/settings.h"
#include "webgen/export_run.h"
#include "webgen/items.h"
#include "platform/dynlib.h"
#include "platform/settings_store.h"
#include "platform/testing_scratch.h"
#include "platform/window.h"

#if defined(_WIN32)
#include "platform/win32.h"  // <windows.h> without the macros that rename platform calls
#else
#include "platform/posix_host_api.h"
#endif

namespace webgen_testing {

using platform::testing::ReadWholeFile;
using platform::testing::ScratchDir;
using platform::testing::WriteWholeFile;

struct ShownBox {
  std::string text;
  unsigned flags = 0;
};

class MsgBoxRecorder {
 public:
  // answers are used in order; once they are used up every box gets its
  // first button (OK, or Yes).
  explicit MsgBoxRecorder(std::vector<int> answers = {}) : answers_(answers.begin(), answers.end()) {
    Current() = this;
#if defined(_WIN32)
    watcher_ = std::thread([this] { Watch(); });
#else
    KyxWindowSystem system = {};
    system.send_message = &SendMessageHook;
    system.is_window = [](uintptr_t) { return 1; };
    system.message_box = &MessageBoxHook;
    system_ = system;
    platform::SetPosixWindowSystem(&system_);
#endif
  }
  ~MsgBoxRecorder() {
#if defined(_WIN32)
    stop_ = true;
    watcher_.join();
#else
    platform::SetPosixWindowSystem(nullptr);
#endif
    Current() = nullptr;
  }
  MsgBoxRecorder(const MsgBoxRecorder&) = delete;
  MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

  std::vector<ShownBox> Boxes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  // The texts of the boxes, one a line, for failure output.
  std::string Texts() const {
    std::string all;
    for (const ShownBox& box : Boxes()) all += box.text + "\n";
    return all;
  }
  // The flag bits the recorder can see.
  static unsigned FlagMask() {
#if defined(_WIN32)
    return 0x0F;
#else
    return 0xFF;
#endif
  }
  // Window messages reach the recorder only on Linux.
  static bool SeesWindowMessages() {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
  }
  int MessagesSent(unsigned message) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (unsigned m : messages_) n += m == message;
    return n;
  }

 private:
  static MsgBoxRecorder*& Current() {
    static MsgBoxRecorder* current = nullptr;
    return current;
  }
  int Answer(const std::string& text, unsigned flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back({text, flags});
    if (!answers_.empty()) {
      int answer = answers_.front();
      answers_.pop_front();
      return answer;
    }
    unsigned buttons = flags & 0x0F;
    return (buttons == platform::kMbYesNo || buttons == platform::kMbYesNoCancel)
               ? platform::kIdYes
               : platform::kIdOk;
  }

#if defined(_WIN32)
  struct Found {
    HWND box = nullptr;
  };
  static BOOL CALLBACK FindBox(HWND hwnd, LPARAM lp) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (pid == GetCurrentProcessId() && std::string(cls) == "#32770" && IsWindowVisible(hwnd)) {
      reinterpret_cast<Found*>(lp)->box = hwnd;
      return FALSE;
    }
    return TRUE;
  }
  static BOOL CALLBACK LongestStatic(HWND child, LPARAM lp) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (std::string(cls) == "Static") {
      char text[4096] = {};
      GetWindowTextA(child, text, sizeof text);
      std::string* best = reinterpret_cast<std::string*>(lp);
      if (std::string(text).size() > best->size()) *best = text;
    }
    return TRUE;
  }
  void Watch() {
    while (!stop_) {
      Found found;
      EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&found));
      if (found.box) {
        std::string text;
        EnumChildWindows(found.box, &LongestStatic, reinterpret_cast<LPARAM>(&text));
        auto has = [&](int id) { return GetDlgItem(found.box, id) != nullptr; };
        unsigned flags = has(IDYES) && has(IDCANCEL) ? platform::kMbYesNoCancel
                         : has(IDYES)                 ? platform::kMbYesNo
                         : has(IDCANCEL)              ? platform::kMbOkCancel
                                                      : platform::kMbOk;
        int answer = Answer(text, flags);
        PostMessageA(found.box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(found.box, answer)));
        for (int i = 0; i < 500 && IsWindow(found.box); ++i) Sleep(10);
      }
      Sleep(10);
    }
  }
  std::thread watcher_;
  std::atomic<bool> stop_{false};
#else
  static int MessageBoxHook(uintptr_t, const char*, const char* text, unsigned flags) {
    return Current() ? Current()->Answer(text ? text : "", flags) : 0;
  }
  static intptr_t SendMessageHook(uintptr_t, unsigned message, uintptr_t, intptr_t) {
    if (Current()) {
      std::lock_guard<std::mutex> lock(Current()->mutex_);
      Current()->messages_.push_back(message);
    }
    return 0;
  }
  KyxWindowSystem system_;
#endif

  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::vector<ShownBox> boxes_;
  std::vector<unsigned> messages_;
};

// The engine stand-in of the build, bound as the add-on binds it.
class EngineLib {
 public:
  EngineLib() {
    const char* bin = std::getenv("KYX_BIN");
    std::string folder = bin ? bin : ".";
    for (const char* file : {"grvdll.dll", "grvdll.so"}) {
      std::string path = folder + "/" + file;
      if (platform::GetFileAttributes(path) != platform::kInvalidAttributes &&
          (module_ = platform::LoadLibrary(path, &error_)) != 0)
        break;
    }
    if (module_) engine_.reset(new TGRV_DllWrapper(module_));
  }
  ~EngineLib() {
    for (GrvHandle db : open_) engine_->grv_close(db);
    engine_.reset();
    if (module_) platform::FreeLibrary(module_);
  }
  EngineLib(const EngineLib&) = delete;
  EngineLib& operator=(const EngineLib&) = delete;

  bool ok() const { return engine_ != nullptr; }
  const std::string& error() const { return error_; }
  const TGRV_DllWrapper& engine() const { return *engine_; }
  // Opens a database file read-only; closed with the library. 0 on failure.
  GrvHandle Open(const std::string& path) {
    GrvHandle db = engine_->grv_open_ex(path.c_str(), 1, 0, 0);
    if (db) open_.push_back(db);
    return db;
  }

 private:
  platform::ModuleRef module_ = 0;
  std::string error_;
  std::unique_ptr<TGRV_DllWrapper> engine_;
  std::vector<GrvHandle> open_;
};

// Settings of the add-on's key, changed for one scope and put back (or
// removed) when it ends. On Linux the whole store is a scratch folder of
// the scope's own, so the user's settings are never touched.
class SettingsScope {
 public:
  SettingsScope() {
#if !defined(_WIN32)
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    std::string folder = config_.path();
    for (char& c : folder)
      if (c == '\\') c = '/';
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
  }
  ~SettingsScope() {
    auto key = platform::OpenCurrentUserKey(kSettingsKeyPath, true);
    for (auto it = saved_.rbegin(); key && it != saved_.rend(); ++it) {
      if (it->type == platform::ValueType::String)
        key->WriteString(it->name, it->text);
      else if (it->type == platform::ValueType::Integer)
        key->WriteInteger(it->name, it->number);
      else
        key->DeleteValue(it->name);
    }
#if !defined(_WIN32)
    if (hadOld_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
#endif
  }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

  void SetString(const std::string& name, const std::string& value) {
    auto key = Save(name);
    ASSERT_TRUE(key && key->WriteString(name, value)) << name;
  }
  void SetFlag(const std::string& name, bool value) {
    auto key = Save(name);
    ASSERT_TRUE(key && key->WriteInteger(name, value ? 1 : 0)) << name;
  }

 private:
  struct Saved {
    std::string name;
    platform::ValueType type;
    std::string text;
    int32_t number = 0;
  };
  std::unique_ptr<platform::SettingsKey> Save(const std::string& name) {
    auto key = platform::OpenCurrentUserKey(kSettingsKeyPath, true);
    if (!key) return key;
    Saved s{name, key->TypeOf(name), "", 0};
    if (s.type == platform::ValueType::String) key->ReadString(name, &s.text);
    if (s.type == platform::ValueType::Integer) key->ReadInteger(name, &s.number);
    if (s.type == platform::ValueType::Other) s.type = platform::ValueType::None;
    saved_.push_back(s);
    return key;
  }

#if !defined(_WIN32)
  ScratchDir config_;
  bool hadOld_ = false;
  std::string old_;
#endif
  std::vector<Saved> saved_;
};

// A core path (backslashes) as the system writes it.
inline std::string NativePath(std::string path) {
#if !defined(_WIN32)
  for (char& c : path)
    if (c == '\\') c = '/';
#endif
  return path;
}

// A database built in code, written into a scratch folder and opened
// through the engine stand-in, and an output folder of its own. The output
// folder lies one level inside a scratch folder, so that tests can see
// whether anything was written beside it.
class SiteFixture {
 public:
  SiteFixture() : out_(JoinPath(root_.path(), "site")) {
    platform::CreateDirectory(out_);
  }
  bool ok() const { return root_.ok() && lib_.ok(); }
  std::string problem() const { return lib_.error(); }

  GrvHandle Open(const grvtest::DbBuilder& db) {
    std::string file = JoinPath(root_.path(), "db" + std::to_string(++written_) + ".kyx");
    db.Write(NativePath(file));
    return lib_.Open(NativePath(file));
  }
  const TGRV_DllWrapper& engine() const { return lib_.engine(); }
  // The output folder, and a path in it.
  const std::string& out() const { return out_; }
  std::string Out(const std::string& name) const { return JoinPath(out_, name); }
  // The scratch folder that holds the output folder.
  const std::string& root() const { return root_.path(); }

 private:
  static std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
  }
  ScratchDir root_;
  EngineLib lib_;
  std::string out_;
  int written_ = 0;
};

// The lines of a list joined by "|", for comparisons with readable output.
inline std::string Joined(const TAutoStrings& list) {
  std::string all;
  for (int i = 0; i < list.Count(); ++i) all += (i ? "|" : "") + list.Get(i);
  return all;
}
inline std::string Joined(const std::vector<std::string>& list) {
  std::string all;
  for (size_t i = 0; i < list.size(); ++i) all += (i ? "|" : "") + list[i];
  return all;
}

// The repository's template folder (KYX_SOURCE/templates).
inline std::string RepoTemplateFolder() {
  const char* source = std::getenv("KYX_SOURCE");
  return std::string(source ? source : "..") + "/templates";
}

// Lends the records of a test's own item list to an export run's list for
// as long as it lives, and gives them back when it goes: a test fills its
// list, then calls a step that takes the run.
class LentItems {
 public:
  LentItems(TTreeWebItemList& from, TExportRun& run) : from_(from), to_(run.Items) {
    Move(from_, to_);
  }
  ~LentItems() { Move(to_, from_); }
  LentItems(const LentItems&) = delete;
  LentItems& operator=(const LentItems&) = delete;

 private:
  static void Move(TTreeWebItemList& from, TTreeWebItemList& to) {
    for (int i = 0; i < from.Count(); ++i) {
      to.Add(from[i]);
      from[i] = nullptr;  // the slot alone: the record now belongs to "to"
    }
    from.Clear();
  }
  TTreeWebItemList& from_;
  TTreeWebItemList& to_;
};

}  // namespace webgen_testing
