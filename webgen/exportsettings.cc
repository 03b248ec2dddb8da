#include "webgen/exportsettings.h"

#include "settings/settings.h"

namespace {
TExportSettings* g_exportSettings = nullptr;
}  // namespace

TExportSettings::TExportSettings() : FPrevious(g_exportSettings) { g_exportSettings = this; }

TExportSettings::~TExportSettings() { g_exportSettings = FPrevious; }

TExportSettings* TExportSettings::Current() { return g_exportSettings; }

bool ExportURLDetect() {
  TExportSettings* s = TExportSettings::Current();
  if (!s) return GetURLDetect();
  if (s->FURLDetect < 0) s->FURLDetect = GetURLDetect() ? 1 : 0;
  return s->FURLDetect != 0;
}

bool ExportPhotoFrameEnabled() {
  TExportSettings* s = TExportSettings::Current();
  if (!s) return GetPhotoFrameEnabled();
  if (s->FPhotoFrameEnabled < 0) s->FPhotoFrameEnabled = GetPhotoFrameEnabled() ? 1 : 0;
  return s->FPhotoFrameEnabled != 0;
}

std::string ExportBrowseWebFileExts() {
  TExportSettings* s = TExportSettings::Current();
  if (!s) return GetBrowseWebFileExts();
  if (!s->FHaveWebFileExts) s->FWebFileExts = GetBrowseWebFileExts(), s->FHaveWebFileExts = true;
  return s->FWebFileExts;
}
