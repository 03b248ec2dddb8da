// libFuzzer target over the parameter block lookups: any bytes as the host's
// block, looked up with the keys the export command asks for and with keys
// taken from the block itself. Every lookup must end inside the block and
// the buffer, and the lookups must agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "addon/param_block.h"

namespace {

const char* const kHostKeys[] = {"Database.HANDLE",
                                 "MainWindow.HWND",
                                 "grvdll.HINSTANCE",
                                 "Application.VersionNum",
                                 "Application.CurTitle",
                                 "MainWindow.WM_PROGRESS_RANGE",
                                 "MainWindow.WM_PROGRESS_CONTROL",
                                 "TreeView.CurNode_GrvPath",
                                 "Database.FullPath",
                                 "Database.ItemLinksFile",
                                 "AddonDLL.FullPath",
                                 "MainWindow.WM_LOCALE_MSG"};

void Check(const char* block, const std::string& key) {
  // A small buffer and one larger than any line: the value is cut to the
  // buffer and is the start of the text lookup's value.
  char small[8];
  std::vector<char> large(kParamLineLimit + 2);
  bool inSmall = FindParamValue(block, key.c_str(), small, sizeof small);
  bool inLarge = FindParamValue(block, key.c_str(), large.data(), static_cast<int>(large.size()));
  if (inSmall != inLarge) __builtin_trap();
  if (small[sizeof small - 1] != 0 || large.back() != 0) __builtin_trap();
  std::string text = GetParamText(block, key.c_str(), "\x01missing");
  if (!inLarge) {
    if (text != "\x01missing") __builtin_trap();
    return;
  }
  if (text != large.data()) __builtin_trap();
  if (std::strncmp(small, text.c_str(), sizeof small - 1) != 0) __builtin_trap();
  GetParamInt(block, key.c_str(), 7);
  GetParamPtr(block, key.c_str(), 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string block(reinterpret_cast<const char*>(data), size);
  const char* text = block.c_str();  // the host's block ends at the first zero byte
  for (const char* key : kHostKeys) Check(text, key);
  // Keys of the block's own lines, as written and in another case.
  size_t start = 0;
  for (int line = 0; line < 8 && start < std::strlen(text); ++line) {
    size_t end = block.find('\n', start);
    std::string row =
        block.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string key = row.substr(0, row.find('='));
    Check(text, key);
    for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    Check(text, key);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  FindParamValue(nullptr, "x", nullptr, 0);
  return 0;
}
