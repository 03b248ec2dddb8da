// The settings that the generator reads for every item (URLDetect for each
// plain-text page, BrowseWebFileExts and PhotoFrameEnabled for each item's
// files, LoomwebSearch for the site's shared files and its search index),
// read once per export: each at its first use, then kept for the
// rest of the export (TExportRun holds one). Nothing changes the settings
// while an export runs, so every item sees the values it would have read
// itself.
#pragma once
#include <string>

class TExportSettings {
 public:
  TExportSettings() = default;
  TExportSettings(const TExportSettings&) = delete;
  TExportSettings& operator=(const TExportSettings&) = delete;

  bool URLDetect();
  bool PhotoFrameEnabled();
  std::string BrowseWebFileExts();
  // "LoomwebSearch": the search index, and pages that share one style file
  // and one script file.
  bool Search();

 private:
  int FURLDetect = -1, FPhotoFrameEnabled = -1, FSearch = -1;  // -1: not read yet
  bool FHaveWebFileExts = false;
  std::string FWebFileExts;
};
