// kyx settings: the add-on's settings store (the registry key of the current
// user on Windows, the settings file under $XDG_CONFIG_HOME on Linux), read
// and changed the way the host or a user would:
//
//   kyx settings list                    every stored value, then the known
//                                        values that are not stored
//   kyx settings get NAME                the stored value, raw
//   kyx settings set NAME VALUE          an integer when VALUE is entirely a
//                                        decimal or 0x-hexadecimal 32-bit
//                                        number, else a string
//   kyx settings set-string NAME VALUE   always a string
//   kyx settings unset NAME              removes the value
//
// Exit code 0; 1 on a usage error or a value that is not stored; 2 when the
// store refuses.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "options/settings.h"
#include "platform/settings_store.h"

namespace {

using platform::ValueType;

int Usage() {
  std::fprintf(stderr,
               "usage: kyx settings list\n"
               "       kyx settings get NAME\n"
               "       kyx settings set NAME VALUE\n"
               "       kyx settings set-string NAME VALUE\n"
               "       kyx settings unset NAME\n");
  return 1;
}

// The whole of text as a decimal number with an optional sign, or as "0x"
// and hexadecimal digits; false for anything else or a number that does
// not fit in 32 bits (hexadecimal may use all 32 bits: 0xFFFFFFFF is -1).
bool ParseWholeNumber(const std::string& text, int32_t* value) {
  if (text.empty()) return false;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  size_t start = hex ? 2 : (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (start >= text.size()) return false;
  for (size_t i = start; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (hex ? !std::isxdigit(c) : !std::isdigit(c)) return false;
  }
  errno = 0;
  if (hex) {
    unsigned long long n = std::strtoull(text.c_str() + 2, nullptr, 16);
    if (errno != 0 || n > 0xFFFFFFFFull) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(n));
  } else {
    long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || n < INT32_MIN || n > INT32_MAX) return false;
    *value = static_cast<int32_t>(n);
  }
  return true;
}

// The value as list shows it; false when it is not stored.
bool Describe(platform::SettingsKey& key, const std::string& name, std::string* shown) {
  switch (key.TypeOf(name)) {
    case ValueType::String: {
      std::string text;
      if (!key.ReadString(name, &text)) return false;
      *shown = "string " + JsonQuote(text);
      return true;
    }
    case ValueType::Integer: {
      int32_t number = 0;
      if (!key.ReadInteger(name, &number)) return false;
      *shown = "integer " + std::to_string(number);
      return true;
    }
    case ValueType::Other:
      *shown = "(a value of another type)";
      return true;
    case ValueType::None:
      break;
  }
  return false;
}

int List() {
  std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, false);
  std::vector<std::string> stored;
  if (key) {
    stored = key->ValueNames();
    for (const std::string& name : stored) {
      std::string shown;
      if (Describe(*key, name, &shown)) std::printf("%s = %s\n", name.c_str(), shown.c_str());
    }
  }
  int count = 0;
  const TSettingInfo* known = KnownSettings(&count);
  for (int i = 0; i < count; ++i) {
    bool isStored = false;
    for (const std::string& name : stored) isStored = isStored || name == known[i].name;
    if (isStored) continue;
    std::string def = known[i].kind == TSettingKind::String ? JsonQuote(known[i].defaultString)
                                                            : std::to_string(known[i].defaultNumber);
    std::printf("%s not set (default %s)\n", known[i].name, def.c_str());
  }
  return 0;
}

int Get(const std::string& name) {
  std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, false);
  std::string text;
  int32_t number = 0;
  ValueType type = key ? key->TypeOf(name) : ValueType::None;
  if (type == ValueType::String && key->ReadString(name, &text)) {
    std::printf("%s\n", text.c_str());
    return 0;
  }
  if (type == ValueType::Integer && key->ReadInteger(name, &number)) {
    std::printf("%d\n", static_cast<int>(number));
    return 0;
  }
  std::fprintf(stderr, "kyx settings: %s is not set%s\n", name.c_str(),
               type == ValueType::Other ? " as a string or integer" : "");
  return 1;
}

int Set(const std::string& name, const std::string& value, bool forceString) {
  std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, true);
  int32_t number = 0;
  bool asInteger = !forceString && ParseWholeNumber(value, &number);
  bool written = key && (asInteger ? key->WriteInteger(name, number) : key->WriteString(name, value));
  if (!written) {
    std::fprintf(stderr, "kyx settings: cannot write %s\n", name.c_str());
    return 2;
  }
  return 0;
}

int Unset(const std::string& name) {
  std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, false);
  if (!key || key->TypeOf(name) == ValueType::None) {
    std::fprintf(stderr, "kyx settings: %s is not set\n", name.c_str());
    return 1;
  }
  if (!key->DeleteValue(name)) {
    std::fprintf(stderr, "kyx settings: cannot remove %s\n", name.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int CmdSettings(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  const std::string& action = args[0];
  if (action == "list" && args.size() == 1) return List();
  if (action == "get" && args.size() == 2) return Get(args[1]);
  if (action == "set" && args.size() == 3) return Set(args[1], args[2], false);
  if (action == "set-string" && args.size() == 3) return Set(args[1], args[2], true);
  if (action == "unset" && args.size() == 2) return Unset(args[1]);
  return Usage();
}
