// kyx about [ADDON]: loads an add-on library (by default the one every
// command finds, library_folder.h) as the host does at start-up and
// prints what it says about itself: the description, then the menu
// registration text with the counter that _tsq_addon_queryinterface
// returned, then the version the library file carries (addon_version.h). A
// library that cannot be loaded or lacks one of the two exports is a
// CommandError. The host loads libraries with its own system layer,
// as it does the engine.
#include <string>
#include <vector>

#include "addon/addon_api.h"
#include "grvdll/sys.h"
#include "host/addon_version.h"
#include "host/command.h"
#include "host/error_words.h"
#include "host/library_folder.h"

namespace kyxhost {
namespace {

// What the host gives the add-on to write into.
constexpr int kTextBufferSize = 8192;

// The loaded library, freed at the end of the command.
class LoadedAddon {
 public:
  explicit LoadedAddon(const std::string& path) {
    std::string error;
    path_ = path;
    library_ = grv::sys::OpenLibrary(path, &error);
    if (library_ == nullptr)
      throw CommandError("cannot load the add-on " + path + ": " + LoadFailureWords(path, error));
  }
  ~LoadedAddon() { grv::sys::CloseLibrary(library_); }
  LoadedAddon(const LoadedAddon&) = delete;
  LoadedAddon& operator=(const LoadedAddon&) = delete;

  template <class Fn>
  Fn Export(const char* name) const {
    void* proc = grv::sys::FindSymbol(library_, name);
    if (proc == nullptr)
      throw CommandError("cannot use the add-on " + path_ + ": it does not export " + name);
    return reinterpret_cast<Fn>(proc);
  }

 private:
  std::string path_;
  void* library_ = nullptr;
};

}  // namespace

int Cmd_about(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(0, 1);
  const std::string path = args.empty() ? HostLibraryFile("kyx2web") : args[0];
  LoadedAddon addon(path);
  auto description = addon.Export<TsqAddonDescriptionFn>(kTsqDescriptionName);
  auto queryinterface = addon.Export<TsqAddonQueryInterfaceFn>(kTsqQueryInterfaceName);

  std::vector<char> text(kTextBufferSize, '\0');
  description(text.data(), kTextBufferSize);
  ctx.out << text.data();

  std::vector<char> menu(kTextBufferSize, '\0');
  const int32_t counter = queryinterface(menu.data(), kTextBufferSize);
  ctx.out << "\n"
          << kTsqQueryInterfaceName << " returned " << counter << ":" << menu.data() << "\n";
  const std::string version = AddonFileVersion(path);
  ctx.out << "version: " << (version.empty() ? "none in the library file" : version) << "\n";
  return 0;
}

}  // namespace kyxhost
