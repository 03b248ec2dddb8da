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

}  // namespace
