/*
 * Builds the block as a list of key and value pairs in table order, lets the overrides edit that
 * list, and only then joins it into lines. Working on pairs keeps a replaced key in its place.
 */
#include "host/parameter_block.h"

#include <cstdio>

#include "textops/ascii.h"

namespace kyxhost {

namespace {

// Sixteen digits, the "0x" and the closing null need 19 characters at 64 bits, so 24 suffice.
std::string Hex(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string ParameterBlock(const HostParameters& host,
                           const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {"MainWindow.HWND", Hex(host.mainWindow)},
      {"Database.HANDLE", std::to_string(host.database)},
      {"Application.CurTitle", host.title},
      {"Application.VersionNum", Hex(host.version)},
      {"grvdll.HINSTANCE", Hex(host.engineModule)},
      {"MainWindow.WM_PROGRESS_RANGE", std::to_string(host.progressRangeMsg)},
      {"MainWindow.WM_PROGRESS_CONTROL", std::to_string(host.progressStepMsg)},
      {"TreeView.CurNode_GrvPath", host.selectedItem},
      {"Database.FullPath", host.databaseFile},
      {"Database.ItemLinksFile", host.itemLinksFile},
      {"AddonDLL.FullPath", host.addonFile},
      {"MainWindow.WM_LOCALE_MSG", std::to_string(host.localeMsg)},
  };
  for (const auto& o : overrides) {
    bool replaced = false;
    // The search also covers lines added by earlier overrides, so the last override of a key wins.
    // The line keeps its first spelling of the key; only the value changes.
    for (auto& line : lines) {
      if (!textops::AsciiEqualNoCase(line.first, o.first)) continue;
      line.second = o.second;
      replaced = true;
      break;
    }
    if (!replaced) lines.push_back(o);
  }
  std::string block;
  // Values are written unescaped, so a newline in one would begin another line.
  for (const auto& line : lines) block += line.first + "=" + line.second + "\n";
  return block;
}

}  // namespace kyxhost
