// The per-user settings store on POSIX: one text file per key.
//
// Where: "\SOFTWARE\ZORBELSOFT\KYXEDIT" lives in
// $XDG_CONFIG_HOME/zorbelsoft/kyxedit.settings ($XDG_CONFIG_HOME defaults to
// ~/.config). A leading "SOFTWARE" component is dropped, the other components
// are lower-cased (key names ignore case, as in the registry) and the last
// one names the file; bytes other than letters, digits, "_", "-" and "." are
// written as %XX.
//
// Format: a comment header, then one value a line, "TYPE NAME=VALUE" with
// TYPE "sz" (string) or "dword" (32-bit integer in decimal). In names and
// values a backslash escapes: \\ \r \n \t, \xHH for other control bytes, and
// \= for an equals sign in a name, so multi-line values round-trip byte for
// byte. Lines of other types are kept as they are and report
// ValueType::Other. Value names ignore case.
//
// Writes take an exclusive flock on the key's folder, read the file, and
// put a complete new file in its place with rename(), so a reader (which
// takes no lock) always sees the old or the new file whole, and two writers
// do not lose each other's values.
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/settings_store.h"
#include "platform/user_paths.h"
#include "platform/text.h"
#include "textops/ascii.h"
#include "textops/hex.h"

namespace platform {
namespace {

std::string ConfigHome() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = getenv("HOME");
  if (!(home && *home)) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return std::string(home) + "/.config";
}

std::string FileComponent(const std::string& part) {
  std::string lower = textops::AsciiLowered(part), out;
  bool dotsOnly = lower.find_first_not_of('.') == std::string::npos;
  for (unsigned char c : lower) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                 (c == '.' && !dotsOnly);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      textops::AppendHexByte(&out, c);
    }
  }
  return out;
}

// The folder and file of a key path; false for a path without a key name.
bool KeyFile(const std::string& keyPath, std::string* folder, std::string* file) {
  std::vector<std::string> parts;
  for (size_t pos = 0; pos <= keyPath.size();) {
    size_t end = keyPath.find('\\', pos);
    if (end == std::string::npos) end = keyPath.size();
    if (end > pos) parts.push_back(keyPath.substr(pos, end - pos));
    pos = end + 1;
  }
  if (!parts.empty() && textops::AsciiEqualNoCase(parts[0], "SOFTWARE")) parts.erase(parts.begin());
  if (parts.empty()) return false;
  *folder = ConfigHome();
  for (size_t i = 0; i + 1 < parts.size(); ++i) *folder += "/" + FileComponent(parts[i]);
  *file = *folder + "/" + FileComponent(parts.back()) + ".settings";
  return true;
}

bool MakeFolders(const std::string& folder) {
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      std::string prefix = folder.substr(0, pos);
      if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The line format.

std::string Escape(const std::string& text, bool isName) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '=': out += isName ? "\\=" : "="; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          textops::AppendHexByte(&out, c, textops::HexCase::kLower);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// Decodes text[pos..] up to stop (an unescaped character, 0 for the end of
// the text); pos ends on the stop character. False for a broken escape.
bool Unescape(const std::string& text, size_t* pos, char stop, std::string* out) {
  out->clear();
  size_t i = *pos;
  for (; i < text.size() && !(stop && text[i] == stop); ++i) {
    char c = text[i];
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '\\': *out += '\\'; break;
      case 'r': *out += '\r'; break;
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case '=': *out += '='; break;
      case 'x': {
        const int byte = i + 2 < text.size() ? textops::HexByteValue(&text[i + 1]) : -1;
        if (byte < 0) return false;
        *out += static_cast<char>(byte);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  *pos = i;
  return true;
}

struct Line {
  std::string raw;  // the line as read; rewritten when the value changes
  bool isValue = false;
  std::string name;
  ValueType type = ValueType::Other;
  std::string text;
  int32_t number = 0;
};

Line ParseLine(const std::string& raw) {
  Line line;
  line.raw = raw;
  if (raw.empty() || raw[0] == '#') return line;
  size_t space = raw.find(' ');
  if (space == std::string::npos) return line;
  std::string tag = raw.substr(0, space);
  size_t pos = space + 1;
  if (!Unescape(raw, &pos, '=', &line.name) || pos >= raw.size()) return line;
  line.isValue = true;
  ++pos;  // the "="
  std::string value;
  if (!Unescape(raw, &pos, 0, &value)) return line;  // kept, as Other
  if (tag == "sz") {
    line.type = ValueType::String;
    line.text = value;
  } else if (tag == "dword") {
    char* end = nullptr;
    errno = 0;
    long long n = value.empty() ? 0 : strtoll(value.c_str(), &end, 10);
    if (!value.empty() && errno == 0 && *end == 0 && n >= INT32_MIN && n <= UINT32_MAX) {
      line.type = ValueType::Integer;
      line.number = static_cast<int32_t>(static_cast<uint32_t>(n));
    }
  }
  return line;
}

std::string FormatValue(const Line& line) {
  if (line.type == ValueType::String)
    return "sz " + Escape(line.name, true) + "=" + Escape(line.text, false);
  return "dword " + Escape(line.name, true) + "=" +
         std::to_string(static_cast<uint32_t>(line.number));
}

std::vector<Line> ParseFile(const std::string& content) {
  std::vector<Line> lines;
  for (size_t pos = 0; pos < content.size();) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    lines.push_back(ParseLine(content.substr(pos, end - pos)));
    pos = end + 1;
  }
  return lines;
}

bool ReadFd(int fd, std::string* content) {
  content->clear();
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    content->append(buf, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A file name under construction; removed unless handed over.
class TempPath {
 public:
  explicit TempPath(std::string path) : path_(std::move(path)) {}
  ~TempPath() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

class SettingsFile : public SettingsKey {
 public:
  SettingsFile(std::string folder, std::string file, std::string keyPath)
      : folder_(std::move(folder)), file_(std::move(file)), keyPath_(std::move(keyPath)) {}

  ValueType TypeOf(const std::string& name) override {
    Line value;
    return Find(name, &value) ? value.type : ValueType::None;
  }

  bool ReadString(const std::string& name, std::string* value) override {
    Line line;
    if (!Find(name, &line) || line.type != ValueType::String) return false;
    // The file holds paths as the user's; the core gets its own form.
    *value = IsPathSetting(name) ? CorePathFromUser(line.text) : line.text;
    return true;
  }

  bool ReadInteger(const std::string& name, int32_t* value) override {
    Line line;
    if (!Find(name, &line) || line.type != ValueType::Integer) return false;
    *value = line.number;
    return true;
  }

  bool WriteString(const std::string& name, const std::string& value) override {
    Line line;
    line.type = ValueType::String;
    line.text = IsPathSetting(name) ? UserPath(value) : value;
    return Put(name, line);
  }

  bool WriteInteger(const std::string& name, int32_t value) override {
    Line line;
    line.type = ValueType::Integer;
    line.number = value;
    return Put(name, line);
  }

  bool DeleteValue(const std::string& name) override {
    bool found = false;
    bool written = Update([&](std::vector<Line>* lines) {
      for (auto it = lines->begin(); it != lines->end(); ++it) {
        if (it->isValue && textops::AsciiEqualNoCase(it->name, name)) {
          lines->erase(it);
          found = true;
          return true;
        }
      }
      return false;
    });
    return written && found;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    std::vector<Line> lines;
    if (Load(&lines)) {
      for (const Line& l : lines) {
        if (l.isValue) names.push_back(l.name);
      }
    }
    return names;
  }

 private:
  bool Load(std::vector<Line>* lines) {
    Fd fd(open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    std::string content;
    if (fd.get() < 0 || !ReadFd(fd.get(), &content)) return false;
    *lines = ParseFile(content);
    return true;
  }

  bool Find(const std::string& name, Line* found) {
    std::vector<Line> lines;
    if (!Load(&lines)) return false;
    for (const Line& l : lines) {
      if (l.isValue && textops::AsciiEqualNoCase(l.name, name)) {
        *found = l;
        return true;
      }
    }
    return false;
  }

  // Replaces or appends a value; a name already stored keeps its spelling.
  bool Put(const std::string& name, Line value) {
    return Update([&](std::vector<Line>* lines) {
      value.isValue = true;
      value.name = name;
      for (Line& l : *lines) {
        if (l.isValue && textops::AsciiEqualNoCase(l.name, name)) {
          value.name = l.name;
          value.raw = FormatValue(value);
          l = value;
          return true;
        }
      }
      value.raw = FormatValue(value);
      lines->push_back(value);
      return true;
    });
  }

  // Runs change on the current lines under the writers' lock and, when it
  // reports a change, puts the new file in place. The lock is taken on the
  // folder, whose identity stays while the files in it are replaced.
  bool Update(const std::function<bool(std::vector<Line>*)>& change) {
    // The key may have been deleted behind our back: then it is made anew,
    // as a registry key handle would keep working.
    if (!MakeFolders(folder_)) return false;
    Fd lock(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() < 0) return false;
    while (flock(lock.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    std::vector<Line> lines;
    Load(&lines);  // a missing file is an empty key
    if (!change(&lines)) return true;
    return Replace(lines);
  }

  bool Replace(const std::vector<Line>& lines) {
    std::string data;
    bool header = !lines.empty() && !lines[0].isValue && lines[0].raw.rfind("#", 0) == 0;
    if (!header) data = "# settings of " + keyPath_ + ": one value a line, TYPE NAME=VALUE\n";
    for (const Line& l : lines) data += l.raw + "\n";
    std::string temp = file_ + ".XXXXXX";
    Fd fd(mkostemp(&temp[0], O_CLOEXEC));
    if (fd.get() < 0) return false;
    TempPath guard(temp);
    if (!WriteAll(fd.get(), data) || fdatasync(fd.get()) != 0) return false;
    if (rename(temp.c_str(), file_.c_str()) != 0) return false;
    guard.Release();
    return true;
  }

  std::string folder_, file_, keyPath_;
};

}  // namespace

std::unique_ptr<SettingsKey> OpenCurrentUserKey(const std::string& path, bool create) {
  std::string folder, file;
  if (!KeyFile(path, &folder, &file)) return nullptr;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) {
    if (!create || !MakeFolders(folder)) return nullptr;
    // A new key is an empty file; O_EXCL leaves a key that another process
    // made meanwhile alone.
    Fd fd(open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0 && errno != EEXIST) return nullptr;
  } else if (!S_ISREG(st.st_mode)) {
    return nullptr;
  }
  return std::unique_ptr<SettingsKey>(new SettingsFile(folder, file, path));
}

}  // namespace platform
