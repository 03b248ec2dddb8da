// A database built in code, for tests that need an engine database as a
// fixture (the generator's, the export command's) without a manifest file.
// Link the test with grvdb.
//
// Items are named by their path below "\Organizer\data\" ("Home",
// "Home\News"); missing parents are made on the way (hint = name). Every
// database has the folders "\Organizer\data\". Links name items the same
// way and are written to "\Organizer\itemlinks.txt" as full engine paths.
//
//   grvtest::DbBuilder db;
//   db.Item("Home", "Home page").Note("{\\rtf1 Hello}");
//   db.Item("Home\\News", "News").File("logo.gif", gifBytes, {"Our logo"});
//   db.Link("Home", "Home\\News");
//   db.Write(folder + "/site.kyx");     // or db.Bytes() for the image
//
// For anything else (times, attributes of the root, files outside the
// items) use writer(), the underlying grv::DbWriter.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "grvdll/db_writer.h"
#include "grvdll/engine_path.h"
#include "grvdll/host_layout.h"

namespace grvtest {

class DbBuilder {
 public:
  // The files of one item; returned by Item().
  class ItemFiles {
   public:
    ItemFiles(grv::DbWriter& writer, grv::DbWriter::Id folder) : writer_(writer), folder_(folder) {}
    ItemFiles& File(const std::string& name, std::string bytes, grv::EntryInfo info = {}) {
      writer_.AddFile(folder_, name, std::move(bytes), info);
      return *this;
    }
    ItemFiles& FileFrom(const std::string& name, const std::string& sourcePath,
                        grv::EntryInfo info = {}) {
      writer_.AddFileFromSource(folder_, name, sourcePath, info);
      return *this;
    }
    // The item's note: an RTF text as "_~_~_notes.rtf".
    ItemFiles& Note(std::string rtf) { return File(grv::kNoteFileName, std::move(rtf)); }

   private:
    grv::DbWriter& writer_;
    grv::DbWriter::Id folder_;
  };

  DbBuilder() { writer_.MakeFolders(grv::kDataRoot); }

  // Adds the item (or, when it exists, sets nothing and returns it).
  ItemFiles Item(const std::string& path, const std::string& hint = "", int32_t attributes = 0,
                 uint32_t appAttributes = 0) {
    grv::DbWriter::Id at = writer_.Find(grv::DbWriter::kRoot, grv::kDataRoot);
    std::vector<std::string_view> names = grv::SplitEnginePath(path);
    for (size_t i = 0; i < names.size(); ++i) {
      grv::DbWriter::Id next = writer_.Find(at, names[i]);
      if (next == grv::DbWriter::kNone) {
        bool last = i + 1 == names.size();
        grv::EntryInfo info;
        info.hint = last ? hint : std::string(names[i]);
        info.attributes = last ? attributes : 0;
        info.appAttributes = last ? appAttributes : 0;
        next = writer_.AddFolder(at, std::string(names[i]), info);
      }
      at = next;
    }
    return ItemFiles(writer_, at);
  }

  DbBuilder& Link(const std::string& first, const std::string& second) {
    links_.emplace_back(Full(first), Full(second));
    return *this;
  }
  // The raw item-links file, used instead of Link()s.
  DbBuilder& LinksText(std::string text) {
    linksText_ = std::move(text);
    hasLinksText_ = true;
    return *this;
  }
  DbBuilder& Locked(bool locked = true) {
    writer_.SetLocked(locked);
    return *this;
  }

  grv::DbWriter& writer() { return writer_; }

  void Write(const std::string& path) const { WithLinks().Write(path); }
  std::string Bytes() const { return WithLinks().ToBytes(); }

  // "\Organizer\data\" joined with an item path; engine paths stay as given.
  static std::string Full(const std::string& itemPath) {
    return itemPath.rfind('\\', 0) == 0 ? itemPath : grv::kDataRoot + itemPath;
  }

 private:
  grv::DbWriter WithLinks() const {
    grv::DbWriter copy = writer_;
    if (hasLinksText_) {
      grv::AddItemLinksFile(copy, linksText_);
    } else if (!links_.empty()) {
      grv::AddItemLinksFile(copy, grv::ItemLinksText(links_));
    }
    return copy;
  }

  grv::DbWriter writer_;
  std::vector<grv::ItemLink> links_;
  std::string linksText_;
  bool hasLinksText_ = false;
};

}  // namespace grvtest
