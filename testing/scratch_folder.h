// A fresh, empty folder under the system's temporary folder for one test,
// removed with everything in it (read-only files and subfolders too) when
// the ScratchFolder goes out of scope, and whole-file helpers beside it.
//
// Paths come in one of two forms, chosen when the folder is made: the
// core's (backslashes between the levels, as the add-on's layers take
// them) or the system's (what std::filesystem and the engine stand-in
// take). On Windows the two are the same. A relative name given to File or
// Write may use either separator.
//
// Header-only on std::filesystem and textops, so that every suite can use
// it, the engine stand-in's included, whatever else it links.
#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "textops/ascii.h"

namespace kyxtest {

enum class PathForm { Core, System };

// A path of either form as the system takes it.
inline std::string SystemPath(std::string_view path) {
#if defined(_WIN32)
  return textops::WithBackslashes(path);
#else
  return textops::WithSlashes(path);
#endif
}

// The whole file, or "<missing>" when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(std::filesystem::path(SystemPath(path)), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or replaces the file; false when it cannot be written.
inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(SystemPath(path)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

class ScratchFolder {
 public:
  explicit ScratchFolder(PathForm form = PathForm::Core) : form_(form) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    fs::path temp = fs::temp_directory_path(error);
    if (error) return;
    // Other test processes make folders here too: the clock tells them
    // apart, the counter the folders of this one, and a name taken already
    // is passed over.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path candidate =
          temp / ("kyxtest-" + std::to_string(stamp) + "-" + std::to_string(counter++));
      if (fs::create_directory(candidate, error)) {
        system_ = candidate.string();
        path_ = InForm(system_);
        break;
      }
    }
  }
  ~ScratchFolder() {
    if (!system_.empty()) Remove(system_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !system_.empty(); }
  // The folder itself, in the folder's form.
  const std::string& Path() const { return path_; }
  // A path below the folder, in the folder's form.
  std::string File(std::string_view relative) const {
    return InForm(system_ + "/" + std::string(relative));
  }
  // Writes a file below the folder (making the folders on the way) and
  // gives its path; throws when it cannot, which fails the test.
  std::string Write(std::string_view relative, const std::string& bytes) const {
    std::string path = File(relative);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(SystemPath(path)).parent_path(),
                                        ignored);
    if (!WriteWholeFile(path, bytes)) throw std::runtime_error("cannot write " + path);
    return path;
  }

 private:
  std::string InForm(std::string_view path) const {
    return form_ == PathForm::Core ? textops::WithBackslashes(path) : SystemPath(path);
  }

  // Read-only files (and, on POSIX, folders without write permission)
  // would stop the removal: they are made writable first.
  static void Remove(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ignored),
         end;
         it != end; it.increment(ignored)) {
      if (it->is_symlink(ignored)) continue;  // its target is not the test's
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder, ignored);
  }

  PathForm form_;
  std::string system_;  // as the system takes it
  std::string path_;    // in the folder's form
};

}  // namespace kyxtest
