// The settings that the generator reads for every item (URLDetect for each
// plain-text page, BrowseWebFileExts and PhotoFrameEnabled for each item's
// files), read once per export: each at its first use, then kept for the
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

 private:
  int FURLDetect = -1, FPhotoFrameEnabled = -1;  // -1: not read yet
  bool FHaveWebFileExts = false;
  std::string FWebFileExts;
};
