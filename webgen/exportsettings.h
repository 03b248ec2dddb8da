// The settings that the generator reads for every item (URLDetect for each
// plain-text page, BrowseWebFileExts and PhotoFrameEnabled for each item's
// files, LoomwebSearch for each page), read once per export while a
// TExportSettings lives (the driver holds one for each export) instead of
// opening the settings store for every item. Nothing changes the settings while an export runs, so every
// item sees the values it would have read itself. Without one, each call
// reads the store (options/settings.h). Nothing is kept past the holder;
// holders nest, the innermost is used. Not thread-safe.
#pragma once
#include <string>

class TExportSettings {
 public:
  TExportSettings();
  ~TExportSettings();
  TExportSettings(const TExportSettings&) = delete;
  TExportSettings& operator=(const TExportSettings&) = delete;

  static TExportSettings* Current();

 private:
  friend bool ExportURLDetect();
  friend bool ExportPhotoFrameEnabled();
  friend std::string ExportBrowseWebFileExts();
  friend bool ExportLoomwebSearch();

  // Each read at its first use.
  int FURLDetect = -1, FPhotoFrameEnabled = -1, FSearch = -1;
  bool FHaveWebFileExts = false;
  std::string FWebFileExts;
  TExportSettings* FPrevious;
};

// The settings as the generator reads them: the export's when one is held.
bool ExportURLDetect();
bool ExportPhotoFrameEnabled();
std::string ExportBrowseWebFileExts();
// "LoomwebSearch": the search index, and pages that share one style file
// and one script file.
bool ExportLoomwebSearch();
