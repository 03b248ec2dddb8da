// kyx settings: the add-on's settings store (the registry key of the current
// user on Windows, the settings file under $XDG_CONFIG_HOME on Linux), read
// and changed the way the host or a user would:
//
//   kyx settings list                    every stored value, then the known
//                                        values that are not stored
//   kyx settings get NAME                the stored value, raw (a path as
//                                        the user's path)
//   kyx settings set NAME VALUE          an integer when VALUE is entirely a
//                                        decimal or 0x-hexadecimal 32-bit
//                                        number, else a string (a VALUE that
//                                        begins with "-" is a value, not an
//                                        option)
//   kyx settings set-string NAME VALUE   always a string
//   kyx settings unset NAME              removes the value
//
// A value that is not stored, or a store that refuses, is a CommandError.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/command.h"
#include "host/json.h"
#include "settings/settings.h"
#include "platform/settings_store.h"
#include "platform/user_paths.h"

namespace kyxhost {
namespace {

using platform::ValueType;

// A value that is entirely a decimal or 0x-hexadecimal number of 32 bits
// (signed, or unsigned up to 0xFFFFFFFF, which is stored as -1) is stored
// as an integer.
bool AsInteger(const std::string& value, int32_t* number) {
  try {
    *number = static_cast<int32_t>(
        static_cast<uint32_t>(ParseNumber(value, "the value", INT32_MIN, UINT32_MAX)));
    return true;
  } catch (const UsageError&) {
    return false;
  }
}

// A string as a JSON literal: one line, whatever it holds.
std::string Quoted(const std::string& text) {
  json::Value value;
  value.kind = json::Value::kString;
  value.text = text;
  return json::Dump(value);
}

// A string value as kyx shows it: paths in the user's form (on Linux with
// slashes, also where an older build stored backslashes).
std::string Shown(const std::string& name, const std::string& text) {
  return platform::IsPathSetting(name) ? platform::UserPath(text) : text;
}

// The value as list shows it; false when it is not stored.
bool Describe(platform::SettingsKey& key, const std::string& name, std::string* shown) {
  switch (key.TypeOf(name)) {
    case ValueType::String: {
      std::string text;
      if (!key.ReadString(name, &text)) return false;
      *shown = "string " + Quoted(Shown(name, text));
      return true;
    }
    case ValueType::Integer: {
      int32_t number = 0;
      if (!key.ReadInteger(name, &number)) return false;
      *shown = "integer " + std::to_string(number);
      return true;
    }
    case ValueType::Other: *shown = "(a value of another type)"; return true;
    case ValueType::None: break;
  }
  return false;
}

int List(std::ostream& out) {
  std::unique_ptr<platform::SettingsKey> key =
      platform::OpenCurrentUserKey(kSettingsKeyPath, false);
  std::vector<std::string> stored;
  if (key) {
    stored = key->ValueNames();
    for (const std::string& name : stored) {
      std::string shown;
      if (Describe(*key, name, &shown)) out << name << " = " << shown << "\n";
    }
  }
  int count = 0;
  const TSettingInfo* known = KnownSettings(&count);
  for (int i = 0; i < count; ++i) {
    bool isStored = false;
    for (const std::string& name : stored) isStored = isStored || name == known[i].name;
    if (isStored) continue;
    std::string def = known[i].kind == TSettingKind::String
                          ? Quoted(known[i].defaultString)
                          : std::to_string(known[i].defaultNumber);
    out << known[i].name << " not set (default " << def << ")\n";
  }
  return 0;
}

int Get(const std::string& name, std::ostream& out) {
  std::unique_ptr<platform::SettingsKey> key =
      platform::OpenCurrentUserKey(kSettingsKeyPath, false);
  std::string text;
  int32_t number = 0;
  ValueType type = key ? key->TypeOf(name) : ValueType::None;
  if (type == ValueType::String && key->ReadString(name, &text)) {
    out << Shown(name, text) << "\n";
    return 0;
  }
  if (type == ValueType::Integer && key->ReadInteger(name, &number)) {
    out << number << "\n";
    return 0;
  }
  throw CommandError("cannot get the setting " + name + ": " +
                     (type == ValueType::Other ? "it is stored as neither a string nor an integer"
                                               : "it is not stored"));
}

int Set(const std::string& name, const std::string& value, bool forceString) {
  std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, true);
  int32_t number = 0;
  bool asInteger = !forceString && AsInteger(value, &number);
  bool written =
      key && (asInteger ? key->WriteInteger(name, number) : key->WriteString(name, value));
  if (!written)
    throw CommandError("cannot write the setting " + name + ": the settings store refuses it");
  return 0;
}

int Unset(const std::string& name) {
  std::unique_ptr<platform::SettingsKey> key =
      platform::OpenCurrentUserKey(kSettingsKeyPath, false);
  if (!key || key->TypeOf(name) == ValueType::None)
    throw CommandError("cannot unset the setting " + name + ": it is not stored");
  if (!key->DeleteValue(name))
    throw CommandError("cannot unset the setting " + name + ": the settings store refuses it");
  return 0;
}

}  // namespace

int Cmd_settings(CommandContext& ctx) {
  // No options: values such as "-1" are operands.
  const std::vector<std::string>& args = ctx.args;
  if (args.empty() || args.size() > 3) throw UsageError("expected an action and its operands");
  const std::string& action = args[0];
  if (action.size() > 1 && action[0] == '-') throw UsageError("unknown option '" + action + "'");
  if (action == "list" && args.size() == 1) return List(ctx.out);
  if (action == "get" && args.size() == 2) return Get(args[1], ctx.out);
  if (action == "set" && args.size() == 3) return Set(args[1], args[2], false);
  if (action == "set-string" && args.size() == 3) return Set(args[1], args[2], true);
  if (action == "unset" && args.size() == 2) return Unset(args[1]);
  throw UsageError("unknown action or wrong number of arguments: " + action);
}

}  // namespace kyxhost
