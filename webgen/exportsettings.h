// The settings the generator reads, read once per export: each at its first
// use, then kept for the rest of the export (TExportRun holds one). The
// per-item ones (URLDetect for each plain-text page, BrowseWebFileExts and
// PhotoFrameEnabled for each item's files), LoomwebSearch for the site's
// shared files and its search index, and the ones of the site's shape and
// the note conversion. Nothing changes the settings while an export runs,
// so every item sees the values it would have read itself. This is the one
// place of webgen/ that reads the settings store.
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
  // "LoomwebSimple": the static outline pane instead of the script tree.
  bool SimpleOutline();
  // The frames above each other instead of side by side.
  bool FramesAboveBelow();
  // Rich-text notes with their formatting, and through the built-in
  // converter even where a word processor is registered.
  bool KeepRtfFormatting();
  bool BuiltinConverter();
  // The custom style sheet ("" for the template's).
  std::string CustomStyleSheet();

 private:
  // A value read at its first use.
  template <class T>
  class TOnce {
   public:
    template <class Read>
    const T& Get(Read read) {
      if (!FHave) FValue = read(), FHave = true;
      return FValue;
    }

   private:
    bool FHave = false;
    T FValue{};
  };
  TOnce<bool> FURLDetect, FPhotoFrameEnabled, FSearch, FSimpleOutline, FFramesAboveBelow,
      FKeepRtfFormatting, FBuiltinConverter;
  TOnce<std::string> FWebFileExts, FCustomStyleSheet;
};
