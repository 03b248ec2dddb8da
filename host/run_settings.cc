/*
 * Takes snapshots of the add-on's stored values and writes the earlier ones back after an export.
 * The constructor takes the first snapshot, OptionsWritten the second, and Restore reads a third,
 * then compares them name by name to decide what goes back. FDone lets this happen at most once,
 * whether Restore is called directly or by the destructor.
 */
#include "host/run_settings.h"

#include <algorithm>
#include <memory>
#include <set>

#include "platform/settings_store.h"
#include "settings/settings.h"

namespace kyxhost {
namespace {

// How the dialog sees a value that is not stored: its default.
StoredSetting AsShown(const SettingsSnapshot& values, const std::string& name) {
  auto it = values.find(name);
  if (it != values.end()) return it->second;
  int count = 0;
  const TSettingInfo* known = KnownSettings(&count);
  for (int i = 0; i < count; ++i) {
    if (name != known[i].name) continue;
    StoredSetting d;
    if (known[i].kind == TSettingKind::String) {
      d.type = 1;
      d.text = known[i].defaultString ? known[i].defaultString : "";
    } else {
      d.type = 2;
      d.number = known[i].defaultNumber;
    }
    return d;
  }
  // A name neither stored nor in the table of known settings stays type 0.
  return {};
}

StoredSetting Stored(const SettingsSnapshot& values, const std::string& name) {
  auto it = values.find(name);
  return it == values.end() ? StoredSetting{} : it->second;
}

bool Put(platform::SettingsKey& key, const std::string& name, const StoredSetting& value) {
  switch (value.type) {
    case 1: return key.WriteString(name, value.text);
    case 2: return key.WriteInteger(name, value.number);
    // Type 0 means the value was absent before, so it is deleted; one already absent counts as
    // success.
    default: return key.TypeOf(name) == platform::ValueType::None || key.DeleteValue(name);
  }
}

}  // namespace

SettingsSnapshot ReadAllSettings() {
  SettingsSnapshot values;
  std::unique_ptr<platform::SettingsKey> key =
      platform::OpenCurrentUserKey(kSettingsKeyPath, false);
  if (!key) return values;
  for (const std::string& name : key->ValueNames()) {
    StoredSetting v;
    if (key->TypeOf(name) == platform::ValueType::String && key->ReadString(name, &v.text))
      v.type = 1;
    else if (key->TypeOf(name) == platform::ValueType::Integer && key->ReadInteger(name, &v.number))
      v.type = 2;
    if (v.type) values[name] = v;
  }
  return values;
}

RunSettings::RunSettings() : FBefore(ReadAllSettings()) {}

RunSettings::~RunSettings() {
  if (!FDone) Restore();
}

void RunSettings::OptionsWritten() {
  FShown = ReadAllSettings();
  FShownKnown = true;
}

std::vector<std::string> RunSettings::Restore() {
  std::vector<std::string> failed;
  if (FDone) return failed;
  // Set before the work, so the destructor does not try failed values a second time.
  FDone = true;
  const SettingsSnapshot now = ReadAllSettings();
  // Names from all three snapshots, so a value that has since been deleted is found as well as one
  // added.
  std::set<std::string> names;
  for (const SettingsSnapshot& values : {FBefore, FShown, now})
    for (const auto& v : values) names.insert(v.first);
  std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, true);
  for (const std::string& name : names) {
    // With 1 stored before, 2 shown and 3 now, the 3 stays; with 2 now, the 1 goes back.
    const StoredSetting before = Stored(FBefore, name), current = Stored(now, name);
    if (current == before) continue;
    if (std::find(FConfirmed.begin(), FConfirmed.end(), name) != FConfirmed.end()) continue;
    // Where the options were not all written, everything goes back.
    if (FShownKnown && AsShown(now, name) != AsShown(FShown, name)) continue;
    if (!key || !Put(*key, name, before)) failed.push_back(name);
  }
  return failed;
}

}  // namespace kyxhost
