/*
 * Prints a database's folder tree and then its item links, reading both through the engine's
 * function table. The engine hands a folder's entries to a callback that gathers them in a vector,
 * and the walk keeps one such vector for each open level. A folder, file or links export that
 * cannot be read ends the printing with a CommandError, leaving the lines already written in the
 * stream.
 */
#include "host/tree_print.h"

#include <cstdio>
#include <vector>

#include "grvdll/host_layout.h"
#include "host/command.h"
#include "host/error_words.h"
#include "host/host_files.h"

namespace kyxhost {

namespace {

struct Listed {
  bool isFolder = false;
  std::string name;
  std::string hint;
  int32_t attributes = 0;
};

// context must be the vector of Listed that List passes in. Null strings become empty ones, and
// the texts are copied, so the list does not point into the engine's memory.
uint8_t GRV_CALL Collect(uint8_t isFolder, const char* name, const char* second, int32_t attributes,
                         void* context) {
  static_cast<std::vector<Listed>*>(context)->push_back(
      {isFolder != 0, name ? name : "", second ? second : "", attributes});
  return 1;
}

// Strips trailing backslashes first, so "\Organizer\data\" and "Home" give "\Organizer\data\Home"
// with a single separator.
std::string Joined(const std::string& folder, const std::string& name) {
  std::string path = folder;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path + "\\" + name;
}

class Printer {
 public:
  Printer(const grv::EngineLibrary& engine, GrvHandle db, std::ostream& out)
      : engine_(engine), fn_(engine.fn()), db_(db), out_(out) {}

  // Depth first, with a stack of its own: a deep tree cannot overflow the
  // call stack.
  void Tree(const std::string& root) {
    struct Level {
      std::string path;
      GrvEntry folder;
      std::vector<Listed> entries;
      size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({root, Folder(root), List(root)});
    out_ << root << "\n";
    while (!stack.empty()) {
      Level& level = stack.back();
      if (level.next == level.entries.size()) {
        stack.pop_back();
        continue;
      }
      // Copied, and next advanced, before the push_back below: that may move the stack's storage,
      // after which level must not be used.
      const Listed entry = level.entries[level.next++];
      std::string path = Joined(level.path, entry.name);
      GrvEntry e = entry.isFolder ? Folder(path) : File(level.folder, entry.name);
      // The root's own entries are printed with one level on the stack and get two blanks, their
      // children four.
      out_ << std::string(2 * stack.size(), ' ') << (entry.isFolder ? "+ " : "- ") << entry.name
           << " " << QuotedTitle(entry.hint) << " attr=" << entry.attributes
           << " appattr=" << fn_.grv_entry_getappattr(e) << " time=" << Time(e) << "\n";
      if (entry.isFolder) stack.push_back({path, e, List(path)});
    }
  }

  void Links() {
    out_ << "item links:";
    GrvEntry links = fn_.grv_get_file(db_, grv::kItemLinksPath, 0);
    // Null counts as a database without links, not as an error; a failed export does throw.
    if (!links) {
      out_ << " none\n";
      return;
    }
    out_ << "\n";
    TempFile temp(".txt");
    if (fn_.grv_file_exportto(links, temp.path().c_str()) < 1) Fail("cannot read the item links");
    std::string text = ReadWholeFile(temp.path(), "exported item links");
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      out_ << "  " << text.substr(start, end - start) << "\n";
      // A CR LF pair is one break: for "a\r\nb" end is 1 and start becomes 3. After a last line
      // without a break, start goes one past the size and the loop stops.
      start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw CommandError(what + ": " + EngineReason(PendingTexts(engine_)));
  }

  GrvEntry Folder(const std::string& path) {
    GrvEntry e = fn_.grv_get_folder(db_, path.c_str(), 0);
    if (!e) Fail("cannot read the folder " + path);
    return e;
  }

  GrvEntry File(GrvEntry folder, const std::string& name) {
    GrvEntry e = fn_.grv_folder_getfile(folder, name.c_str(), 0);
    if (!e) Fail("cannot read the file " + name);
    return e;
  }

  std::vector<Listed> List(const std::string& path) {
    std::vector<Listed> entries;
    if (!fn_.grv_enum_entries(db_, path.c_str(), Collect, 0, &entries)) {
      Fail("cannot list the folder " + path);
    }
    return entries;
  }

  std::string Time(GrvEntry e) {
    uint16_t t[8] = {};
    if (!fn_.grv_entry_gettime(t, e, 1)) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t[0], t[1], t[2], t[3], t[4],
                  t[5]);
    return text;
  }

  const grv::EngineLibrary& engine_;
  const grv::EngineFunctions& fn_;
  GrvHandle db_;
  std::ostream& out_;
};

}  // namespace

std::string QuotedTitle(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up pass through unchanged; as negative values they would be
  // escaped. A tab comes out as \x09.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void PrintTree(const grv::EngineLibrary& engine, GrvHandle db, const std::string& title,
               const std::string& folder, std::ostream& out) {
  // Tested before the heading is written, so an unreadable start folder throws with nothing
  // printed.
  if (!engine.fn().grv_get_folder(db, folder.c_str(), 0)) {
    throw CommandError("cannot read the folder " + folder + ": " +
                       EngineReason(PendingTexts(engine)));
  }
  out << "database " << title << ": " << (engine.fn().grv_islocked(db) ? "locked" : "not locked")
      << "\n";
  Printer printer(engine, db, out);
  printer.Tree(folder);
  printer.Links();
}

}  // namespace kyxhost
