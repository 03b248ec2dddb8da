// The parameter block kyx export hands the add-on's export command: the
// lines "key=value\n" a host writes, in the order of the host's table.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/export_options.h"

namespace kyxhost {

constexpr const char* kKyxApplicationTitle = "Tessaly";

// What the host puts into the parameter block.
struct HostParameters {
  uintptr_t mainWindow = 0;
  uint32_t database = 0;
  std::string title = kKyxApplicationTitle;
  uint32_t version = kKyxHostVersion;
  uintptr_t engineModule = 0;
  unsigned progressRangeMsg = 0, progressStepMsg = 0, localeMsg = 0;
  std::string selectedItem;
  std::string databaseFile;
  std::string itemLinksFile;
  std::string addonFile;
};

// The 12 lines of the block; then each override replaces the value of the
// line with its key (compared ignoring case) or, for a key not there, is
// added at the end.
std::string ParameterBlock(const HostParameters& host,
                           const std::vector<std::pair<std::string, std::string>>& overrides);

}  // namespace kyxhost
