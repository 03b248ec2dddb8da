/*
 * Parses a JSON manifest and writes what it describes into a DbWriter. BuildFromManifestFile reads
 * the text and hands it to BuildFromManifest, where a Builder walks the parsed tree from the top
 * object down through items, their files and their sub-items. Each object has its keys checked
 * before its values are read, and a value at fault ends the walk with an error that carries its
 * line and column. Entries are written during the walk and not taken back on an error, so a writer
 * whose build threw holds a partial database.
 */
#include "host/manifest.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "grvdll/engine_error.h"
#include "grvdll/host_layout.h"
#include "host/command.h"
#include "host/host_files.h"

namespace kyxhost {

namespace {

using json::Member;
using json::Value;

// These lists decide what is accepted and are also printed in the error message. A key that the
// Builder reads must be listed here, or a manifest using it is refused.
const char* const kTopKeys[] = {"items", "links", "linksText", "locked"};
const char* const kItemKeys[] = {"name", "hint", "attr", "appattr", "time", "files", "items"};
const char* const kFileKeys[] = {"name", "source", "text", "hint", "attr", "appattr", "time"};

// Reports the position of the key itself, not of the object around it: {"itmes": []} fails at
// column 2. The array is taken by reference so that its length N is deduced.
template <size_t N>
void CheckKeys(const Value& object, const char* const (&allowed)[N], const char* what) {
  for (const Member& m : object.members) {
    bool known = false;
    for (const char* key : allowed) known = known || m.key == key;
    if (!known) {
      std::string list;
      for (const char* key : allowed) list += std::string(list.empty() ? "" : ", ") + key;
      throw PositionedError(m.line, m.column,
                            "unknown key \"" + m.key + "\" in " + what + " (known: " + list + ")");
    }
  }
}

// Returns v itself, so a check can be wrapped around a value in place. It relies on Fail throwing:
// callers use the result as the kind they asked for.
const Value& Expect(const Value& v, Value::Kind kind, const std::string& what) {
  if (v.kind != kind) {
    v.Fail(what + " must be " + json::KindName(kind) + ", not " + json::KindName(v.kind));
  }
  return v;
}

// Null means that the key is absent. A key that is present with the wrong kind of value is an
// error, not a missing key. The pointer leads into the parsed tree and is valid only as long as
// that tree.
const Value* Optional(const Value& object, const char* key, Value::Kind kind) {
  const Member* m = object.Find(key);
  if (!m) return nullptr;
  return &Expect(m->value, kind, std::string("\"") + key + "\"");
}

// Works on the number as written, so 1.5 is refused, and so are 5.0 and 1e3 although their values
// are whole. The limits are inclusive: 2147483648 is one too many for "attr".
int64_t Integer(const Value& v, const char* key, int64_t min, int64_t max) {
  const std::string& t = v.text;
  bool integral = t.find_first_of(".eE") == std::string::npos;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse a
  // good number.
  errno = 0;
  long long n = integral ? std::strtoll(t.c_str(), nullptr, 10) : 0;
  if (!integral || errno == ERANGE || n < min || n > max) {
    v.Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) +
           " to " + std::to_string(max));
  }
  return n;
}

// hint, attr, appattr and time of an item or file.
grv::EntryInfo Info(const Value& object) {
  grv::EntryInfo info;
  if (const Value* hint = Optional(object, "hint", Value::kString)) info.hint = hint->text;
  if (const Value* attr = Optional(object, "attr", Value::kNumber)) {
    info.attributes = static_cast<int32_t>(Integer(*attr, "attr", INT32_MIN, INT32_MAX));
  }
  if (const Value* app = Optional(object, "appattr", Value::kNumber)) {
    info.appAttributes = static_cast<uint32_t>(Integer(*app, "appattr", 0, UINT32_MAX));
  }
  if (const Value* time = Optional(object, "time", Value::kString)) {
    grv::TimeRecord t;
    if (!ParseManifestTime(time->text, &t)) {
      time->Fail(
          "\"time\" must be a valid date \"YYYY-MM-DD\", optionally with \" HH:MM\" or "
          "\" HH:MM:SS\" (or T instead of the blank)");
    }
    info.time = t;
  }
  return info;
}

// Accepts the forms of both systems on either one: a leading slash or backslash, or a colon in
// second place as in "C:\notes".
bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() > 1 && path[1] == ':');
}

// Keeps a reference to the caller's writer, which must not be null and must outlive the Builder.
class Builder {
 public:
  Builder(const std::string& sourceFolder, grv::DbWriter* db) : folder_(sourceFolder), db_(*db) {}

  // The data folder is made first, so even the manifest {} yields one.
  void Build(const Value& top) {
    Expect(top, Value::kObject, "the manifest");
    CheckKeys(top, kTopKeys, "the manifest");
    grv::DbWriter::Id data = db_.MakeFolders(grv::kDataRoot);
    if (const Value* items = Optional(top, "items", Value::kArray)) AddItems(data, *items);
    const Value* links = Optional(top, "links", Value::kArray);
    const Value* linksText = Optional(top, "linksText", Value::kString);
    // linksText wins when both keys are present; links must then still be an array, but its pairs
    // are not looked at. An empty links array writes an empty file, while leaving out both keys
    // writes none.
    if (linksText) {
      grv::AddItemLinksFile(db_, linksText->text);
    } else if (links) {
      grv::AddItemLinksFile(db_, grv::ItemLinksText(Links(*links)));
    }
    if (const Value* locked = Optional(top, "locked", Value::kBool)) db_.SetLocked(locked->boolean);
  }

 private:
  // Runs add with the object's name; the writer's refusal of the name is
  // reported at the name.
  template <typename Add>
  grv::DbWriter::Id Named(const Value& object, const char* what, Add add) {
    const Member* name = object.Find("name");
    if (!name) object.Fail(std::string(what) + " needs a \"name\"");
    Expect(name->value, Value::kString, "\"name\"");
    try {
      return add(name->value.text);
    } catch (const grv::Error& e) {
      // Other errors pass through unchanged; AddFiles depends on this to see a source that cannot
      // be read.
      if (e.texts().id != "GrvBuild.BadName") throw;
      name->value.Fail(e.texts().message + " " + grv::ParameterValue(e.texts(), "Problem"));
    }
  }

  void AddItems(grv::DbWriter::Id parent, const Value& items) {
    for (const Value& item : items.items) {
      Expect(item, Value::kObject, "an item");
      CheckKeys(item, kItemKeys, "an item");
      grv::EntryInfo info = Info(item);
      grv::DbWriter::Id id = Named(item, "an item", [&](const std::string& name) {
        return db_.AddFolder(parent, name, info);
      });
      // Files are added before sub-items wherever the two keys stand in the manifest, and the
      // children of the folder keep that order.
      if (const Value* files = Optional(item, "files", Value::kArray)) AddFiles(id, *files);
      if (const Value* subItems = Optional(item, "items", Value::kArray)) AddItems(id, *subItems);
    }
  }

  void AddFiles(grv::DbWriter::Id item, const Value& files) {
    for (const Value& file : files.items) {
      Expect(file, Value::kObject, "a file");
      CheckKeys(file, kFileKeys, "a file");
      grv::EntryInfo info = Info(file);
      const Value* source = Optional(file, "source", Value::kString);
      const Value* text = Optional(file, "text", Value::kString);
      // These test for presence, not content: "text": "" is a valid empty file and still clashes
      // with a source.
      if (source && text) file.Fail("a file has either \"source\" or \"text\", not both");
      if (!source && !text) file.Fail("a file needs \"source\" or \"text\"");
      if (text) {
        Named(file, "a file",
              [&](const std::string& name) { return db_.AddFile(item, name, text->text, info); });
        continue;
      }
      std::string path = source->text;
      // With the folder "site" the source "home.rtf" becomes "site/home.rtf". Without a folder the
      // path stays relative to the current one.
      if (!IsAbsolute(path) && !folder_.empty()) path = folder_ + "/" + path;
      try {
        Named(file, "a file", [&](const std::string& name) {
          return db_.AddFileFromSource(item, name, path, info);
        });
      } catch (const grv::Error& e) {
        if (e.texts().id != "GrvBuild.SourceReadErr") throw;
        // Gives the source as written, to find it in the manifest, and the path actually tried.
        source->Fail("cannot read source file \"" + source->text + "\" (" + path + ", " +
                     SystemErrorText(e) + ")");
      }
    }
  }

  std::vector<grv::ItemLink> Links(const Value& links) {
    std::vector<grv::ItemLink> out;
    for (const Value& pair : links.items) {
      if (pair.kind != Value::kArray || pair.items.size() != 2 ||
          pair.items[0].kind != Value::kString || pair.items[1].kind != Value::kString) {
        pair.Fail(
            "a link must be a pair of item paths: [\"\\\\Organizer\\\\data\\\\A\", "
            "\"\\\\Organizer\\\\data\\\\B\"]");
      }
      out.emplace_back(pair.items[0].text, pair.items[1].text);
    }
    return out;
  }

  std::string folder_;
  grv::DbWriter& db_;
};

}  // namespace

bool ParseManifestTime(const std::string& text, grv::TimeRecord* time) {
  // Fixed positions: YYYY-MM-DD[ HH:MM[:SS]]
  auto digits = [&](size_t at, size_t n, uint16_t* out) {
    if (at + n > text.size()) return false;
    unsigned v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + static_cast<unsigned>(text[i] - '0');
    }
    *out = static_cast<uint16_t>(v);
    return true;
  };
  grv::TimeRecord t;
  // The length is tested first, so the fixed positions 4 and 7 exist before they are read. Only
  // 10, 16 and 19 characters can match; "2024-5-1" has 8 and fails at once.
  bool ok = (text.size() == 10 || text.size() == 16 || text.size() == 19) &&
            digits(0, 4, &t.year) && text[4] == '-' && digits(5, 2, &t.month) && text[7] == '-' &&
            digits(8, 2, &t.day);
  if (ok && text.size() > 10) {
    ok = (text[10] == ' ' || text[10] == 'T') && digits(11, 2, &t.hour) && text[13] == ':' &&
         digits(14, 2, &t.minute);
    if (ok && text.size() == 19) ok = text[16] == ':' && digits(17, 2, &t.second);
  }
  // The digits alone would let "2024-02-30" through; IsValidTime refuses it. The caller's record
  // is written only on success.
  if (!ok || !grv::IsValidTime(t)) return false;
  *time = t;
  return true;
}

void BuildFromManifest(std::string_view manifestText, const std::string& sourceFolder,
                       grv::DbWriter* db) {
  Builder(sourceFolder, db).Build(json::Parse(manifestText));
}

void BuildFromManifestFile(const std::string& path, grv::DbWriter* db) {
  std::string text = ReadWholeFile(path, "manifest");
  // Puts the path in front of the position, as in "site.json:3:14: ...". Errors without a
  // position, such as those of the engine, are not converted.
  try {
    BuildFromManifest(text, FolderOf(path), db);
  } catch (const PositionedError& e) {
    throw CommandError(path + ":" + e.Where());
  }
}

}  // namespace kyxhost
