// libFuzzer target over the search index writer: any bytes as the titles,
// page texts and attachment names of a few items, indexed and written as
// the export does. Every file written is one call of three script strings
// in printable ASCII (escapes well formed, surrogates paired), the files
// read back as the pane reads them, every key of the list has its term
// files and no file is there that the list does not lead to.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/streams.h"
#include "textops/ascii.h"
#include "webgen/indexreader.h"
#include "webgen/searchindex.h"

namespace {

std::set<std::string> FilesThere();

void RemoveFolder();

// The folder the index is written to, made once and removed at the end.
const std::string& Folder() {
  // Never destroyed: RemoveFolder needs it at exit.
  static const std::string* folder = [] {
    auto* name = new std::string("searchindex_fuzz." + std::to_string(getpid()));
    mkdir(name->c_str(), 0777);
    std::atexit(RemoveFolder);
    return name;
  }();
  return *folder;
}

void Empty() {
  for (const std::string& name : FilesThere()) unlink((Folder() + "/" + name).c_str());
}

void RemoveFolder() {
  Empty();
  rmdir(Folder().c_str());
}

std::set<std::string> FilesThere() {
  std::set<std::string> names;
  if (DIR* dir = opendir(Folder().c_str())) {
    while (dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(dir);
  }
  return names;
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// One double-quoted script string at text[*at] (the quote): escapes known,
// surrogates in pairs; *at moves past it.
bool ScriptString(const std::string& text, size_t* at) {
  if (*at >= text.size() || text[*at] != '"') return false;
  bool highPending = false;
  for (size_t i = *at + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      *at = i + 1;
      return !highPending;
    }
    if (c != '\\') {
      if (highPending) return false;
      continue;
    }
    if (++i >= text.size()) return false;
    char e = text[i];
    if (e == 'u') {
      if (i + 4 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]) ||
          !IsHex(text[i + 3]) || !IsHex(text[i + 4]))
        return false;
      unsigned unit = static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
      const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
      if (low != highPending || (high && highPending)) return false;
      highPending = high;
      continue;
    }
    if (highPending) return false;
    if (e == 'x') {
      if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) return false;
      i += 2;
    } else if (e != '\\' && e != '"' && e != 'n' && e != 't') {
      return false;
    }
  }
  return false;
}

void CheckFile(const std::string& bytes) {
  const std::string start = "zorbelsoft_search_data(", end = ");\n";
  if (bytes.size() < start.size() + end.size() || bytes.compare(0, start.size(), start) != 0 ||
      bytes.compare(bytes.size() - end.size(), end.size(), end) != 0)
    __builtin_trap();
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) __builtin_trap();
  size_t at = start.size();
  for (int k = 0; k < 3; ++k) {
    if (!ScriptString(bytes, &at)) __builtin_trap();
    if (k < 2 && (at >= bytes.size() || bytes[at++] != ',')) __builtin_trap();
  }
  if (at != bytes.size() - end.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Items are "<flags><title>\0<page>\0<attachment names, \n between>\0".
  std::vector<std::string> fields =
      textops::SplitAt(std::string(reinterpret_cast<const char*>(data), size), '\0');
  Empty();
  int count = 0;
  {
    TSearchIndex index;
    int level = 0;
    for (size_t f = 0; f + 2 < fields.size() && count < 64; f += 3, ++count) {
      const std::string& head = fields[f];
      const unsigned flags = head.empty() ? 0 : static_cast<unsigned char>(head[0]);
      const std::string title = head.empty() ? head : head.substr(1);
      level = count == 0 ? 0 : level + static_cast<int>(flags >> 4 & 3) - 1;
      if (level < 0) level = 0;
      std::vector<std::string> attachments;
      if (!fields[f + 2].empty()) attachments = textops::SplitAt(fields[f + 2], '\n');
      const std::string page = "p" + std::to_string(count) + (flags & 4 ? ".txt" : ".html");
      index.AddDocument(title, page, level, fields[f + 1], (flags & 1) != 0, attachments,
                        (flags & 2) != 0);
    }
    index.Write(Folder());
  }
  const std::set<std::string> there = FilesThere();
  for (const std::string& name : there) CheckFile(ReadWholeFile(JoinPath(Folder(), name)));
  searchindex::TIndexReader files(Folder());
  if (!files.ok() || !files.ReadAllTerms() || files.Count() != count) {
    std::fprintf(stderr, "index of %d items read back: %s\n", count, files.problem().c_str());
    __builtin_trap();
  }
  const std::set<std::string> read(files.FileNames().begin(), files.FileNames().end());
  if (read != there) __builtin_trap();
  return 0;
}
