// Writes the seed databases for the reader's fuzz target into a folder:
// small but complete databases, so that mutations reach past the header
// into the directory and the data.
#include <cstdio>
#include <fstream>
#include <string>

#include "grvdll/engine_error.h"
#include "grvdll/testing/db_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grv_fuzz_seeds FOLDER\n");
    return 2;
  }
  try {
    grvtest::DbBuilder empty;
    grvtest::DbBuilder site;
    site.Item("Home", "Home").Note("{\\rtf1 Hello}").File("logo.gif", "GIF89a");
    site.Item("Home\\News", "News", 4);
    site.Item("Home\\news2", "", 1).File("a.txt", "A");
    site.Link("Home", "Home\\News");
    grvtest::DbBuilder deep;
    deep.Item("a\\b\\c\\d\\e\\f\\g", "deep").File("x", "x").File("y", "");
    deep.Locked();
    const std::pair<const char*, const grvtest::DbBuilder*> seeds[] = {
        {"empty.kyx", &empty}, {"site.kyx", &site}, {"deep.kyx", &deep}};
    for (const auto& [name, db] : seeds) {
      std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << db->Bytes();
    }
  } catch (const grv::Error& e) {
    std::fprintf(stderr, "grv_fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
