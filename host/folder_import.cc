/*
 * Copies a folder tree into a database through a DbWriter and reports what went in and what was
 * skipped. ImportFolder checks the folder and passes it to Importer::Root, which starts an item
 * for each sub-folder; Item then calls itself for deeper ones. List sorts every folder before use,
 * which fixes the order of the entries. An error ends the import by exception, and nothing here
 * takes back what was already added.
 */
#include "host/folder_import.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "grvdll/engine_error.h"
#include "grvdll/engine_path.h"
#include "grvdll/host_layout.h"
#include "grvdll/sys.h"
#include "host/command.h"
#include "host/error_words.h"
#include "host/host_files.h"
#include "textops/ascii.h"

namespace kyxhost {

namespace {

using grv::sys::FolderItem;

std::string Join(const std::string& folder, const std::string& name) {
  return folder + grv::sys::kSeparator + name;
}

// A time that cannot be read or is not valid leaves the default in place and does not stop the
// import.
grv::EntryInfo TimeOf(const std::string& path) {
  grv::EntryInfo info;
  grv::TimeRecord t;
  if (grv::sys::ModifiedTime(path, &t) && grv::IsValidTime(t)) info.time = t;
  return info;
}

class Importer {
 public:
  Importer(grv::DbWriter& db, ImportReport& report) : db_(db), report_(report) {}

  void Root(const std::string& folder) {
    grv::DbWriter::Id data = db_.MakeFolders(grv::kDataRoot);
    for (const FolderItem& item : List(folder)) {
      std::string path = Join(folder, item.name);
      if (item.kind == FolderItem::kFolder) {
        Item(data, path, item.name);
      } else {
        Skip(path, item.kind == FolderItem::kFile
                       ? "files directly in the folder given belong to no item"
                       : "neither a plain file nor a folder");
      }
    }
  }

 private:
  std::vector<FolderItem> List(const std::string& folder) {
    std::vector<FolderItem> items;
    if (!grv::sys::ListFolder(folder, &items)) {
      // Read at once, before building the message can make another system call that changes the
      // code.
      int code = grv::sys::LastErrorCode();
      throw CommandError("cannot read the folder " + folder + ": " + grv::sys::DescribeError(code));
    }
    std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
      // Names that differ only in letter case compare equal when lowered, so the exact name
      // decides: "NOTES.RTF" comes before "notes.rtf".
      std::string fa = textops::AsciiLowered(a.name), fb = textops::AsciiLowered(b.name);
      return fa != fb ? fa < fb : a.name < b.name;
    });
    return items;
  }

  void Skip(const std::string& path, const std::string& why) {
    report_.warnings.push_back("skipped " + path + ": " + why);
  }

  // Runs an addition; a name the database refuses names the path at fault.
  template <typename Add>
  grv::DbWriter::Id Adding(const std::string& path, Add add) {
    // Only grv::Error is reworded, with the path on disk; other exceptions pass through.
    try {
      return add();
    } catch (const grv::Error& e) {
      throw CommandError("cannot import " + path + ": " + EngineReason(e.texts()));
    }
  }

  void Item(grv::DbWriter::Id parent, const std::string& folder, const std::string& name) {
    grv::EntryInfo info = TimeOf(folder);
    info.hint = name;
    grv::DbWriter::Id item = Adding(folder, [&] { return db_.AddFolder(parent, name, info); });
    ++report_.items;
    std::vector<FolderItem> entries = List(folder);
    const FolderItem* note = Find(entries, "notes.rtf");
    // With both files present, notes.txt is not the note and goes in below as an attachment.
    const FolderItem* text = note ? nullptr : Find(entries, "notes.txt");
    if (note) {
      std::string path = Join(folder, note->name);
      Adding(path,
             [&] { return db_.AddFileFromSource(item, grv::kNoteFileName, path, TimeOf(path)); });
    } else if (text) {
      std::string path = Join(folder, text->name);
      std::string rtf = WrapTextAsRtf(ReadWholeFile(path, "note"));
      Adding(path, [&] { return db_.AddFile(item, grv::kNoteFileName, rtf, TimeOf(path)); });
    }
    for (const FolderItem& e : entries) {
      std::string path = Join(folder, e.name);
      // note and text point into entries, so comparing addresses singles out the one already
      // added; entries must not change before this loop ends. The note is not counted in files.
      if (&e == note || &e == text || e.kind == FolderItem::kFolder) continue;
      if (e.kind == FolderItem::kOther) {
        Skip(path, "neither a plain file nor a folder");
        continue;
      }
      Adding(path, [&] { return db_.AddFileFromSource(item, e.name, path, TimeOf(path)); });
      ++report_.files;
    }
    // A second pass, so that sub-items follow all files of their parent.
    for (const FolderItem& e : entries) {
      if (e.kind == FolderItem::kFolder) Item(item, Join(folder, e.name), e.name);
    }
  }

  // Only plain files match, so a folder called "notes.rtf" becomes a sub-item. The first match in
  // sorted order wins.
  static const FolderItem* Find(const std::vector<FolderItem>& entries, const char* name) {
    for (const FolderItem& e : entries) {
      if (e.kind == FolderItem::kFile && textops::AsciiEqualNoCase(e.name, name)) return &e;
    }
    return nullptr;
  }

  grv::DbWriter& db_;
  ImportReport& report_;
};

}  // namespace

ImportReport ImportFolder(const std::string& folder, grv::DbWriter* db) {
  std::string native = grv::sys::ToNativePath(folder);
  // Join adds its own separator, so trailing ones go: "notes//" becomes "notes". "/" and "C:\"
  // stay whole, as they would otherwise no longer name the root.
  while (native.size() > 1 && (native.back() == '/' || native.back() == '\\') &&
         native[native.size() - 2] != ':') {
    native.pop_back();
  }
  if (!grv::sys::IsFolder(native))
    throw CommandError("cannot import " + folder + ": " +
                       (std::filesystem::exists(native) ? "it is not a folder" : "no such folder"));
  ImportReport report;
  Importer(*db, report).Root(native);
  return report;
}

std::string WrapTextAsRtf(std::string_view text) {
  std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because a negative char would print in hex with leading f digits: ffffffe4 instead
    // of e4.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise give a second paragraph.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\par\r\n";
    } else if (c == '\t') {
      // The space ends the control word; without it, letters that follow would be read as part of
      // its name.
      out += "\\tab ";
    } else if (c < 0x20 || c >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += "}";
  return out;
}

}  // namespace kyxhost
