// libFuzzer target over the settings file reader on POSIX: any bytes as the
// add-on's settings file, read value by value as the options read it, then
// one value written. The write keeps every value that was there as it was
// read, and the new value reads back byte for byte.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/settings_store.h"
#include "platform/text.h"

namespace {

const char kKey[] = "\\SOFTWARE\\ZORBELSOFT\\KYXEDIT";

// The settings folder of this process, made once; the key's file in it.
std::string SettingsFile() {
  static const std::string file = [] {
    char cwd[4096];
    std::string home = std::string(getcwd(cwd, sizeof cwd) ? cwd : "/tmp") + "/settings_fuzz." +
                       std::to_string(getpid());
    mkdir(home.c_str(), 0700);
    mkdir((home + "/zorbelsoft").c_str(), 0700);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    static const std::string made = home;
    std::atexit([] {
      std::remove((made + "/zorbelsoft/kyxedit.settings").c_str());
      rmdir((made + "/zorbelsoft").c_str());
      rmdir(made.c_str());
    });
    return home + "/zorbelsoft/kyxedit.settings";
  }();
  return file;
}

using Values = std::map<std::string, std::pair<platform::ValueType, std::string>>;

Values ReadAll(platform::SettingsKey& key) {
  Values values;
  for (const std::string& name : key.ValueNames()) {
    platform::ValueType type = key.TypeOf(name);
    std::string text;
    int32_t number = 0;
    if (type == platform::ValueType::String && !key.ReadString(name, &text)) __builtin_trap();
    if (type == platform::ValueType::Integer) {
      if (!key.ReadInteger(name, &number)) __builtin_trap();
      text = std::to_string(number);
    }
    if (type == platform::ValueType::None) __builtin_trap();  // listed, so it is there
    values.emplace(name, std::make_pair(type, text));
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& file = SettingsFile();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kKey, false);
  if (!key) return 0;
  Values before = ReadAll(*key);
  // A value whose name and text hold what the format escapes.
  const std::string name = "Probe=\\\r\n\t\x01";
  const std::string value(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
  if (!key->WriteString(name, value)) return 0;
  key = platform::OpenCurrentUserKey(kKey, false);
  if (!key) __builtin_trap();
  std::string back;
  if (!key->ReadString(name, &back) || back != value) __builtin_trap();
  Values after = ReadAll(*key);
  for (const auto& entry : before) {
    if (platform::AnsiLowerCase(entry.first) == platform::AnsiLowerCase(name)) continue;
    auto it = after.find(entry.first);
    if (it == after.end() || it->second != entry.second) __builtin_trap();
  }
  return 0;
}
