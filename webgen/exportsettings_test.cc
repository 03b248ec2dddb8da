// The per-item settings: read from the store without a holder, read once
// per holder with one.
#include "webgen/exportsettings.h"

#include <gtest/gtest.h>

#include "webgen/testing/webgen_fixture.h"

namespace {

using webgen_testing::SettingsScope;

TEST(ExportSettings, WithoutAHolderEveryCallReadsTheStore) {
  SettingsScope settings;
  EXPECT_TRUE(ExportURLDetect());  // the defaults
  EXPECT_TRUE(ExportPhotoFrameEnabled());
  EXPECT_EQ(ExportBrowseWebFileExts(), ".html;.htm;.shtml;.mht;.eml;.gif;.jpg;.png;.txt;.xml");
  settings.SetFlag("URLDetect", false);
  settings.SetFlag("PhotoFrameEnabled", false);
  settings.SetString("BrowseWebFileExts", ".txt");
  settings.SetFlag("LoomwebSearch", true);
  EXPECT_FALSE(ExportURLDetect());
  EXPECT_TRUE(ExportLoomwebSearch());
  EXPECT_FALSE(ExportPhotoFrameEnabled());
  EXPECT_EQ(ExportBrowseWebFileExts(), ".txt");
}

TEST(ExportSettings, AHolderReadsEachOnceAndForgetsThemWhenItGoes) {
  SettingsScope settings;
  settings.SetFlag("URLDetect", false);
  settings.SetString("BrowseWebFileExts", ".gif");
  {
    TExportSettings exportSettings;
    EXPECT_EQ(TExportSettings::Current(), &exportSettings);
    EXPECT_FALSE(ExportURLDetect());
    EXPECT_EQ(ExportBrowseWebFileExts(), ".gif");
    // What the holder read stands for the rest of its export.
    settings.SetFlag("URLDetect", true);
    settings.SetString("BrowseWebFileExts", ".png");
    EXPECT_FALSE(ExportURLDetect());
    EXPECT_EQ(ExportBrowseWebFileExts(), ".gif");
    // A setting is read when it is first needed, not when the holder is made.
    settings.SetFlag("PhotoFrameEnabled", false);
    EXPECT_FALSE(ExportPhotoFrameEnabled());
    EXPECT_FALSE(ExportLoomwebSearch());
    settings.SetFlag("LoomwebSearch", true);
    EXPECT_FALSE(ExportLoomwebSearch());
  }
  EXPECT_EQ(TExportSettings::Current(), nullptr);
  EXPECT_TRUE(ExportURLDetect());
  EXPECT_EQ(ExportBrowseWebFileExts(), ".png");
}

}  // namespace
