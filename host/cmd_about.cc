// kyx about ADDON: loads an add-on library as the host does at start-up and
// prints what it says about itself: the description, then the menu
// registration text with the counter that _tsq_addon_queryinterface
// returned. Exit code 0, 1 on a usage error, 2 when the library or one of
// the two exports cannot be found.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "addon/addon_api.h"
#include "platform/dynlib.h"

namespace {

// What the host gives the add-on to write into.
constexpr int kTextBufferSize = 8192;

// The loaded library, freed at the end of the command.
class LoadedAddon {
 public:
  explicit LoadedAddon(const std::string& path) : module_(platform::LoadLibrary(path, &error_)) {}
  ~LoadedAddon() {
    if (module_ != 0) platform::FreeLibrary(module_);
  }
  LoadedAddon(const LoadedAddon&) = delete;
  LoadedAddon& operator=(const LoadedAddon&) = delete;

  bool loaded() const { return module_ != 0; }
  const std::string& error() const { return error_; }
  template <class Fn>
  Fn Find(const char* name) const {
    return reinterpret_cast<Fn>(platform::GetProcAddress(module_, name));
  }

 private:
  std::string error_;
  platform::ModuleRef module_;
};

}  // namespace

int CmdAbout(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kyx about ADDON\n");
    return 1;
  }
  const std::string& path = args[0];
  LoadedAddon addon(path);
  if (!addon.loaded()) {
    std::fprintf(stderr, "kyx about: cannot load %s: %s\n", path.c_str(), addon.error().c_str());
    return 2;
  }
  auto description = addon.Find<TsqAddonDescriptionFn>(kTsqDescriptionName);
  auto queryinterface = addon.Find<TsqAddonQueryInterfaceFn>(kTsqQueryInterfaceName);
  if (description == nullptr || queryinterface == nullptr) {
    std::fprintf(stderr, "kyx about: %s does not export %s\n", path.c_str(),
                 description == nullptr ? kTsqDescriptionName : kTsqQueryInterfaceName);
    return 2;
  }

  std::vector<char> text(kTextBufferSize, '\0');
  description(text.data(), kTextBufferSize);
  std::printf("%s", text.data());

  std::fill(text.begin(), text.end(), '\0');
  const int32_t entries = queryinterface(text.data(), kTextBufferSize);
  std::printf("\n%s returned %d:%s\n", kTsqQueryInterfaceName, static_cast<int>(entries),
              text.data());
  return 0;
}
