/*
 * Asks the settings layer for each value once, then answers from the member.
 */
#include "webgen/exportsettings.h"

#include "settings/settings.h"

// The -1 becomes 0 or 1, so a false setting also counts as read.
bool TExportSettings::URLDetect() {
  if (FURLDetect < 0) FURLDetect = GetURLDetect() ? 1 : 0;
  return FURLDetect != 0;
}

bool TExportSettings::PhotoFrameEnabled() {
  if (FPhotoFrameEnabled < 0) FPhotoFrameEnabled = GetPhotoFrameEnabled() ? 1 : 0;
  return FPhotoFrameEnabled != 0;
}

// An empty list can be a real value, so a separate flag marks it read.
std::string TExportSettings::BrowseWebFileExts() {
  if (!FHaveWebFileExts) FWebFileExts = GetBrowseWebFileExts(), FHaveWebFileExts = true;
  return FWebFileExts;
}

bool TExportSettings::Search() {
  if (FSearch < 0) FSearch = GetSearch() ? 1 : 0;
  return FSearch != 0;
}
