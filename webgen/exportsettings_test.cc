// The per-item settings of one export: each read at its first use, then
// kept for the export; a new export reads them anew.
#include "webgen/exportsettings.h"

#include <gtest/gtest.h>

#include "webgen/testing/webgen_fixture.h"

namespace {

using webgen_testing::SettingsScope;

TEST(ExportSettings, DefaultsWhenNothingIsStored) {
  SettingsScope settings;
  TExportSettings exportSettings;
  EXPECT_TRUE(exportSettings.URLDetect());
  EXPECT_TRUE(exportSettings.PhotoFrameEnabled());
  EXPECT_EQ(exportSettings.BrowseWebFileExts(),
            ".html;.htm;.shtml;.mht;.eml;.gif;.jpg;.png;.txt;.xml");
  // The webgen tests' settings turn the search off; stored on, it is on.
  EXPECT_FALSE(exportSettings.Search());
  settings.SetFlag("LoomwebSearch", true);
  TExportSettings searching;
  EXPECT_TRUE(searching.Search());
}

TEST(ExportSettings, EachIsReadOnceAtItsFirstUse) {
  SettingsScope settings;
  settings.SetFlag("URLDetect", false);
  settings.SetString("BrowseWebFileExts", ".gif");
  {
    TExportSettings exportSettings;
    EXPECT_FALSE(exportSettings.URLDetect());
    EXPECT_EQ(exportSettings.BrowseWebFileExts(), ".gif");
    // What the export read stands for the rest of it.
    settings.SetFlag("URLDetect", true);
    settings.SetString("BrowseWebFileExts", ".png");
    EXPECT_FALSE(exportSettings.URLDetect());
    EXPECT_EQ(exportSettings.BrowseWebFileExts(), ".gif");
    // A setting is read when it is first needed, not when the export starts.
    settings.SetFlag("PhotoFrameEnabled", false);
    EXPECT_FALSE(exportSettings.PhotoFrameEnabled());
    EXPECT_FALSE(exportSettings.Search());
    settings.SetFlag("LoomwebSearch", true);
    EXPECT_FALSE(exportSettings.Search());
  }
  TExportSettings nextExport;
  EXPECT_TRUE(nextExport.URLDetect());
  EXPECT_EQ(nextExport.BrowseWebFileExts(), ".png");
}

TEST(ExportSettings, TheSiteAndConversionSettingsAreEachTheirOwnAndReadOnce) {
  const struct {
    const char* key;
    bool (TExportSettings::*read)();
  } flags[] = {{"LoomwebSimple", &TExportSettings::SimpleOutline},
               {"LoomwebAboveBelow", &TExportSettings::FramesAboveBelow},
               {"LoomwebKeepRTFFormatting", &TExportSettings::KeepRtfFormatting},
               {"LoomwebBuiltinConverter", &TExportSettings::BuiltinConverter}};
  for (const auto& flag : flags) {
    SettingsScope settings;
    TExportSettings before;
    const bool stored = (before.*flag.read)();
    settings.SetFlag(flag.key, !stored);
    TExportSettings exportSettings;
    EXPECT_EQ(!stored, (exportSettings.*flag.read)()) << flag.key;
    // Only its own key moved it.
    for (const auto& other : flags)
      if (&other != &flag)
        EXPECT_EQ((before.*other.read)(), (exportSettings.*other.read)())
            << flag.key << " moved " << other.key;
    settings.SetFlag(flag.key, stored);
    EXPECT_EQ(!stored, (exportSettings.*flag.read)()) << flag.key << " read again";
  }
  SettingsScope settings;
  settings.SetString("LoomwebStyleSheet", "p {}");
  TExportSettings exportSettings;
  EXPECT_EQ("p {}", exportSettings.CustomStyleSheet());
  settings.SetString("LoomwebStyleSheet", "");
  EXPECT_EQ("p {}", exportSettings.CustomStyleSheet());
}

}  // namespace
