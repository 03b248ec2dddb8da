// The per-user settings store on Windows: a registry key below
// HKEY_CURRENT_USER, opened with full access and closed with the object.
#include "platform/win32.h"

#include "platform/settings_store.h"

namespace platform {
namespace {

// Owns the registry handle from construction on and closes it exactly once. Copying is ruled out
// because two owners would both close it.
class RegistryKey : public SettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() override { RegCloseKey(key_); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  ValueType TypeOf(const std::string& name) override {
    DWORD type = 0;
    // With no data buffer and no size, the call asks only for the type. Any failure, not just a
    // missing value, is reported as None.
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
      return ValueType::None;
    }
    switch (type) {
      // Expandable strings count as strings too, but ReadString returns them as stored, with
      // references to environment variables left unexpanded.
      case REG_SZ:
      case REG_EXPAND_SZ: return ValueType::String;
      case REG_DWORD: return ValueType::Integer;
      default: return ValueType::Other;
    }
  }

  // Asks for the type and size first, then reads into a buffer of that size. The caller's string
  // is assigned only on success; after four rounds in which the value outgrew the buffer, the read
  // gives up with false.
  bool ReadString(const std::string& name, std::string* value) override {
    // The value may grow between asking its size and reading it.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0, size = 0;
      if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
          (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
      }
      // The spare byte keeps the buffer non-empty when the stored size is 0. For "abc" with its
      // terminator, size is 4 and the buffer 5 bytes; the steps below cut it to 4 and then to 3.
      std::string data(size + 1, '\0');
      LONG r = RegQueryValueExA(key_, name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(&data[0]), &size);
      if (r == ERROR_MORE_DATA) continue;
      // The type is checked again because the value may have been replaced since the first call.
      if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
      data.resize(size);
      // Stored strings end at their terminator.
      size_t nul = data.find('\0');
      // A string stored without a terminator keeps all its bytes; otherwise everything from the
      // first NUL on is dropped.
      if (nul != std::string::npos) data.resize(nul);
      *value = data;
      return true;
    }
    return false;
  }

  // Reads into a local first, so a failure or a wrong type leaves the caller's number unchanged.
  // The stored 32 bits are taken as signed: 0xFFFFFFFF gives -1.
  bool ReadInteger(const std::string& name, int32_t* value) override {
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data) {
      return false;
    }
    *value = static_cast<int32_t>(data);
    return true;
  }

  bool WriteString(const std::string& name, const std::string& value) override {
    // The size counts the terminator, which the registry expects as part of a string's data and
    // c_str() supplies.
    return RegSetValueExA(key_, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }

  bool WriteInteger(const std::string& name, int32_t value) override {
    DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
  }

  bool DeleteValue(const std::string& name) override {
    return RegDeleteValueA(key_, name.c_str()) == ERROR_SUCCESS;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    DWORD longest = 0;
    if (RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      return names;
    }
    // The longest name is reported without its terminator, hence one more byte.
    std::string buf(longest + 1, '\0');
    for (DWORD i = 0;; ++i) {
      // The call uses size both ways: buffer room going in, name length without the terminator
      // coming out. It has to be reset each round, or a short name would shrink the room for the
      // next.
      DWORD size = static_cast<DWORD>(buf.size());
      LONG r = RegEnumValueA(key_, i, &buf[0], &size, nullptr, nullptr, nullptr, nullptr);
      // The normal end is running out of entries; another error also stops here and returns the
      // names gathered so far.
      if (r != ERROR_SUCCESS) break;
      names.emplace_back(buf.data(), size);
    }
    return names;
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<SettingsKey> OpenCurrentUserKey(const std::string& path, bool create) {
  // The leading backslash only says "from the root".
  std::string sub = !path.empty() && path[0] == '\\' ? path.substr(1) : path;
  HKEY key = nullptr;
  // Creating opens a key that already exists with its values intact, and makes missing parents on
  // the way. Both branches ask for full access, so a key the user may only read gives null.
  LONG r = create ? RegCreateKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr,
                                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                  : RegOpenKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (r != ERROR_SUCCESS) return nullptr;
  // The handle passes to the object, whose destructor closes it.
  return std::unique_ptr<SettingsKey>(new RegistryKey(key));
}

}  // namespace platform
