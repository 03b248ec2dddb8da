// The add-on's settings around one kyx export: the options that name a
// setting apply to that export only. RunSettings reads every value of the
// add-on's key before kyx writes its options, again once they are written
// (what the options dialog will show), and when the export ends puts back
// what was stored before, value by value, where the export left the value
// as the dialog showed it. A value the user changed and confirmed in the
// dialog (--interactive) stays as the dialog stored it, as in a host.
//
// The values are compared with the dialog's view of them: a value that was
// not stored shows as its default (settings.h), so the dialog storing the
// default it showed counts as no change. Restoring is done by Restore() or,
// when an error ends the export first, by the destructor; a Keep() (kyx
// export --save) leaves everything as the export left it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kyxhost {

// One stored value; type 0 when the value is not stored.
struct StoredSetting {
  int type = 0;  // 0 none, 1 string, 2 integer
  std::string text;
  int32_t number = 0;
  bool operator==(const StoredSetting& o) const {
    return type == o.type && (type != 1 || text == o.text) && (type != 2 || number == o.number);
  }
  bool operator!=(const StoredSetting& o) const { return !(*this == o); }
};
using SettingsSnapshot = std::map<std::string, StoredSetting>;

// Every value of the add-on's key, by name (values of another type are left
// out: kyx never writes them).
SettingsSnapshot ReadAllSettings();

class RunSettings {
 public:
  // Reads what is stored before the export.
  RunSettings();
  ~RunSettings();
  RunSettings(const RunSettings&) = delete;
  RunSettings& operator=(const RunSettings&) = delete;

  // After kyx wrote the options: what the dialog will show.
  void OptionsWritten();
  // The export keeps what it stored (--save).
  void Keep() { FDone = true; }
  // Values the user confirmed in the options dialog himself: they stay as
  // the dialog stored them.
  void KeepConfirmed(const std::vector<std::string>& names) {
    FConfirmed.insert(FConfirmed.end(), names.begin(), names.end());
  }
  // Puts back what the export changed; the names it could not write back
  // (empty when all went well).
  std::vector<std::string> Restore();

 private:
  SettingsSnapshot FBefore;
  SettingsSnapshot FShown;
  std::vector<std::string> FConfirmed;
  bool FShownKnown = false;
  bool FDone = false;
};

}  // namespace kyxhost
