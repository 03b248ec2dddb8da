// Test support for the generator's tests: the engine stand-in loaded from
// the build's bin folder, settings changed for one test and put back
// afterwards, a site fixture, and small file helpers. The host itself (its
// main window, progress messages and message boxes) is the test library's
// fake host (testing/fake_host.h), which the tests use directly.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/autostrings.h"
#include "engine/grv_wrapper.h"
#include "grvdll/host_layout.h"
#include "grvdll/testing/db_builder.h"
#include "settings/settings.h"
#include "webgen/driver.h"
#include "webgen/export_run.h"
#include "webgen/items.h"
#include "platform/dynlib.h"
#include "platform/settings_store.h"
#include "platform/testing_scratch.h"
#include "platform/window.h"
#include "testing/fake_host.h"
#include "textops/ascii.h"

namespace webgen_testing {

// The request a test's run is made from: the host's window and progress
// messages, the engine, the database and the output folder.
inline TExportRequest RunRequest(platform::WindowRef mainWindow, unsigned rangeMsg,
                                 unsigned stepMsg, const TGRV_DllWrapper& engine, GrvHandle db,
                                 const std::string& out) {
  TExportRequest request;
  request.MainWindow = mainWindow;
  request.ProgressRangeMsg = rangeMsg;
  request.ProgressStepMsg = stepMsg;
  request.Engine = const_cast<TGRV_DllWrapper*>(&engine);
  request.Database = db;
  request.OutputFolder = out;
  return request;
}

using kyxtest::ScratchFolder;
using platform::testing::ReadWholeFile;
using platform::testing::WriteWholeFile;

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
    setenv("XDG_CONFIG_HOME", textops::WithSlashes(config_.Path()).c_str(), 1);
#endif
    // The site as it is without the search index and its shared files,
    // unless a test turns them on.
    SetFlag("LoomwebSearch", false);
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
  ScratchFolder config_;
  bool hadOld_ = false;
  std::string old_;
#endif
  std::vector<Saved> saved_;
};

// A core path (backslashes) as the system writes it.
inline std::string NativePath(const std::string& path) {
#if defined(_WIN32)
  return path;
#else
  return textops::WithSlashes(path);
#endif
}

// A database built in code, written into a scratch folder and opened
// through the engine stand-in, and an output folder of its own. The output
// folder lies one level inside a scratch folder, so that tests can see
// whether anything was written beside it.
class SiteFixture {
 public:
  SiteFixture() : out_(JoinPath(root_.Path(), "site")) { platform::CreateDirectory(out_); }
  bool ok() const { return root_.ok() && lib_.ok(); }
  std::string problem() const { return lib_.error(); }

  GrvHandle Open(const grvtest::DbBuilder& db) {
    std::string file = JoinPath(root_.Path(), "db" + std::to_string(++written_) + ".kyx");
    db.Write(NativePath(file));
    return lib_.Open(NativePath(file));
  }
  const TGRV_DllWrapper& engine() const { return lib_.engine(); }
  // The output folder, and a path in it.
  const std::string& out() const { return out_; }
  std::string Out(const std::string& name) const { return JoinPath(out_, name); }
  // The scratch folder that holds the output folder.
  const std::string& root() const { return root_.Path(); }
  // The export command's request for an export of db into out() with
  // the host's progress messages, no main window and the whole database.
  TExportRequest Request(GrvHandle db, unsigned rangeMsg, unsigned stepMsg,
                         const std::string& databaseFile) const {
    TExportRequest request;
    request.ProgressRangeMsg = rangeMsg;
    request.ProgressStepMsg = stepMsg;
    request.Engine = const_cast<TGRV_DllWrapper*>(&engine());
    request.Database = db;
    request.OutputFolder = out_;
    request.DatabaseFile = databaseFile;
    request.ItemLinksFile = grv::kItemLinksPath;
    return request;
  }

 private:
  static std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
  }
  ScratchFolder root_;
  EngineLib lib_;
  std::string out_;
  int written_ = 0;
};

// The lines of a list joined by "|", for comparisons with readable output:
// a list of strings, or one of names (TAutoStrings, TPackedNames).
template <class TList>
std::string Joined(const TList& list) {
  std::string all;
  for (int i = 0; i < list.Count(); ++i) all += (i ? "|" : "") + list.Get(i);
  return all;
}
inline std::string Joined(const std::vector<std::string>& list) {
  std::string all;
  for (size_t i = 0; i < list.size(); ++i) all += (i ? "|" : "") + list[i];
  return all;
}

// The templates as the build packs them (KYX_TEMPLATES, the build's
// templates/site: some are made from others), else KYX_SOURCE/templates.
inline std::string RepoTemplateFolder() {
  if (const char* made = std::getenv("KYX_TEMPLATES")) return made;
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
