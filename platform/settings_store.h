// A per-user key of named values, two value types (string and 32-bit
// integer): HKEY_CURRENT_USER on Windows; on Linux a settings file per key
// under $XDG_CONFIG_HOME (default ~/.config), written atomically (a new file
// renamed over the old one) and readable while another process writes it.
//
// Key paths are registry paths ("\SOFTWARE\ZORBELSOFT\KYXEDIT").
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ValueType { None, String, Integer, Other };

class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  virtual ValueType TypeOf(const std::string& name) = 0;  // None when missing
  virtual bool ReadString(const std::string& name, std::string* value) = 0;
  virtual bool ReadInteger(const std::string& name, int32_t* value) = 0;
  virtual bool WriteString(const std::string& name, const std::string& value) = 0;
  virtual bool WriteInteger(const std::string& name, int32_t value) = 0;
  virtual bool DeleteValue(const std::string& name) = 0;
  virtual std::vector<std::string> ValueNames() = 0;
};

// nullptr when the key does not exist and create is false, or cannot be made.
std::unique_ptr<SettingsKey> OpenCurrentUserKey(const std::string& path, bool create);

}  // namespace platform
