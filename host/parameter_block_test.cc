/*
 * Checks the whole block as one string, so the order of lines, the number formats and the spelling
 * of keys are all pinned, first without overrides and then with them.
 */
#include "host/parameter_block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParameterBlock, HoldsTheTwelveKeysAndTheOverrides) {
  kyxhost::HostParameters host;
  host.mainWindow = 0x4B59;
  host.database = 3;
  host.engineModule = 0x7F00AB;
  host.progressRangeMsg = 1281;
  host.progressStepMsg = 1282;
  host.localeMsg = 1283;
  host.selectedItem = "\\Organizer\\data\\Home";
  host.databaseFile = "\\tmp\\a.kyx";
  host.itemLinksFile = "\\Organizer\\itemlinks.txt";
  host.addonFile = "\\bin\\kyx2web.so";
  // The title and version lines come from the defaults of HostParameters, as the test sets
  // neither; changing a default means changing this text.
  const std::string kDefault =
      "MainWindow.HWND=0x4B59\nDatabase.HANDLE=3\nApplication.CurTitle=Tessaly\n"
      "Application.VersionNum=0x4080000\ngrvdll.HINSTANCE=0x7F00AB\n"
      "MainWindow.WM_PROGRESS_RANGE=1281\nMainWindow.WM_PROGRESS_CONTROL=1282\n"
      "TreeView.CurNode_GrvPath=\\Organizer\\data\\Home\nDatabase.FullPath=\\tmp\\a.kyx\n"
      "Database.ItemLinksFile=\\Organizer\\itemlinks.txt\nAddonDLL.FullPath=\\bin\\kyx2web.so\n"
      "MainWindow.WM_LOCALE_MSG=1283\n";
  EXPECT_EQ(kyxhost::ParameterBlock(host, {}), kDefault);

  // Two overrides of one key in different case show that the later value, 7, wins, and "x=y" that
  // an equals sign in a value is kept.
  const std::string block = kyxhost::ParameterBlock(
      host, {{"database.handle", "0"}, {"Extra.Key", "x=y"}, {"DATABASE.HANDLE", "7"}});
  std::string expected = kDefault;
  // 17 is the length of "Database.HANDLE=3".
  expected.replace(expected.find("Database.HANDLE=3"), 17, "Database.HANDLE=7");
  EXPECT_EQ(block, expected + "Extra.Key=x=y\n");
}

}  // namespace
