/*
 * Hands each getter's settings reader to its own TOnce, which calls it at most once per
 * TExportSettings object.
 */
#include "webgen/exportsettings.h"

#include "settings/settings.h"

bool TExportSettings::URLDetect() { return FURLDetect.Get(GetURLDetect); }
bool TExportSettings::PhotoFrameEnabled() { return FPhotoFrameEnabled.Get(GetPhotoFrameEnabled); }
std::string TExportSettings::BrowseWebFileExts() { return FWebFileExts.Get(GetBrowseWebFileExts); }
bool TExportSettings::Search() { return FSearch.Get(GetSearch); }
bool TExportSettings::SimpleOutline() { return FSimpleOutline.Get(GetSimpleOutline); }
bool TExportSettings::FramesAboveBelow() { return FFramesAboveBelow.Get(GetFramesAboveBelow); }
bool TExportSettings::KeepRtfFormatting() { return FKeepRtfFormatting.Get(GetKeepRtfFormatting); }
bool TExportSettings::BuiltinConverter() { return FBuiltinConverter.Get(GetBuiltinConverter); }
// An empty sheet is kept like a filled one: FHave, not the value, tells whether the setting was
// read.
std::string TExportSettings::CustomStyleSheet() {
  return FCustomStyleSheet.Get(GetCustomStyleSheet);
}
