// kyx export end to end: kyx (kyx.exe under wine) opens a database made
// with kyx build, loads the packed add-on and runs its export command as a
// host does. Every way the command stops, and its completed runs, are
// checked by the exit status, the --log lines (message boxes, the options
// dialog, progress, the result) and the files written.
//
// The add-on's settings are the test run's own: ctest gives the tests a
// fresh store (XDG_CONFIG_HOME, and WINEPREFIX for the Windows build) and
// sets KYX_E2E_STORE; each test clears the add-on's values first, and on
// Linux also points XDG_CONFIG_HOME at a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "host/json.h"
#include "host/testing/run_kyx.h"
#include "settings/settings.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/settings_store.h"
#include "platform/user_paths.h"
#include "webgen/searchindex.h"
#include "webgen/searchwords.h"
#include "webgen/pagetext.h"
#include "textops/utf8.h"
#include "webgen/indexreader.h"
#include "webgen/testing/site_links.h"
#if !defined(_WIN32)
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#endif

namespace {

using kyxhost::json::Value;
using kyxtest::KyxResult;

const char kUpgradePrompt[] =
    "In order to get this plug-in working normally, please upgrade your copy of Tessaly to "
    "Ver4.80 or higher.";
const char kDoneQuestion[] =
    "Successfully generated the Webloom. Do you wish to test it within your default web browser?";
constexpr unsigned kInfo = 0x40, kError = 0x10, kQuestionYesNo = 0x24;

// A small notebook: notes, a sub-item with an attachment, a link.
std::string Manifest(bool locked) {
  return std::string(R"({
  "items": [
    { "name": "Home", "hint": "Home",
      "files": [ { "name": "_~_~_notes.rtf", "text": "{\\rtf1\\ansi Welcome home.\\par}" } ],
      "items": [
        { "name": "News", "hint": "News",
          "files": [ { "name": "_~_~_notes.rtf", "text": "{\\rtf1\\ansi Fresh news.\\par}" },
                     { "name": "list.txt", "text": "one, two" } ] } ] },
    { "name": "Contact", "hint": "Contact",
      "files": [ { "name": "_~_~_notes.rtf", "text": "{\\rtf1\\ansi Write to us.\\par}" } ] }
  ],
  "links": [ ["\\Organizer\\data\\Home", "\\Organizer\\data\\Home\\News"] ])") +
         (locked ? ",\n  \"locked\": true" : "") + "\n}\n";
}

struct Box {
  std::string text;
  unsigned flags = 0;
  std::string answer;
};

// The --log of one run.
struct ExportLog {
  std::vector<Box> boxes;
  std::vector<std::string> dialogAnswers;
  std::vector<std::pair<std::string, std::string>> dialogFields;  // of the first dialog
  std::vector<std::string> ranges;  // the text of every range message; "" closes
  int steps = 0;
  bool hasResult = false;
  int returned = 0;
  std::string resultText;
  std::string problem;  // a line that is not what kyx writes
};

std::string Text(const Value& object, const char* key) {
  const kyxhost::json::Member* m = object.Find(key);
  return m ? m->value.text : "";
}

ExportLog ReadLog(const std::string& path) {
  ExportLog log;
  const std::string bytes = kyxtest::ReadWholeFile(path);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    try {
      const Value v = kyxhost::json::Parse(line);
      if (const auto* d = v.Find("dialog")) {
        log.dialogAnswers.push_back(Text(d->value, "answer"));
        if (const auto* fields = d->value.Find("fields"); fields && log.dialogAnswers.size() == 1)
          for (const auto& f : fields->value.members)
            log.dialogFields.push_back({f.key, f.value.text});
      } else if (const auto* r = v.Find("range")) {
        log.ranges.push_back(Text(r->value, "text"));
      } else if (v.Find("step")) {
        ++log.steps;
      } else if (const auto* result = v.Find("result")) {
        log.hasResult = true;
        log.returned = std::atoi(Text(result->value, "returned").c_str());
        log.resultText = Text(result->value, "text");
      } else if (v.Find("caption")) {
        log.boxes.push_back({Text(v, "text"),
                             static_cast<unsigned>(std::atoi(Text(v, "flags").c_str())),
                             Text(v, "answer")});
        if (Text(v, "caption") != "Tessaly") log.problem = "caption of: " + line;
      } else {
        log.problem = "unknown line: " + line;
      }
    } catch (const std::exception& e) {
      log.problem = std::string(e.what()) + " in: " + line;
    }
  }
  return log;
}

std::string Shown(const std::vector<std::string>& args) {
  std::string all = "kyx";
  for (const std::string& a : args) all += " " + a;
  return all;
}

std::string BoxList(const std::vector<Box>& boxes) {
  std::string all;
  for (const Box& b : boxes) all += "  [" + std::to_string(b.flags) + "] " + b.text + "\n";
  return all;
}

// The files below folder and their bytes, by their path inside it.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file())
      files[std::filesystem::relative(it->path(), folder).generic_string()] =
          kyxtest::ReadWholeFile(it->path().string());
  return files;
}

// The pages a frameset's frames show (the src values of its frame tags).
std::vector<std::string> FrameSources(const std::string& frameset) {
  std::vector<std::string> sources;
  for (size_t tag = frameset.find("<frame "); tag != std::string::npos;
       tag = frameset.find("<frame ", tag + 1)) {
    size_t at = frameset.find("src=\"", tag), end = frameset.find('>', tag);
    if (at == std::string::npos || at > end) continue;
    size_t close = frameset.find('"', at + 5);
    if (close != std::string::npos) sources.push_back(frameset.substr(at + 5, close - at - 5));
  }
  return sources;
}

// A core path, as the add-on stores and shows folders.
std::string CorePath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class KyxExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::getenv("KYX_E2E_STORE"))
        << "run through ctest, which gives the test a settings store of its own";
#if !defined(_WIN32)
    setenv("XDG_CONFIG_HOME", (dir_.File("config")).c_str(), 1);
#endif
    ClearSettings();
    out_ = dir_.File("site");
    db_ = Build("notes.kyx", false);
  }

  // The add-on's key without any value, as on a machine that never ran it.
  static void ClearSettings() {
    std::unique_ptr<platform::SettingsKey> key =
        platform::OpenCurrentUserKey(kSettingsKeyPath, true);
    ASSERT_TRUE(key);
    for (const std::string& name : key->ValueNames()) EXPECT_TRUE(key->DeleteValue(name)) << name;
  }

  std::string Build(const std::string& name, bool locked) {
    return BuildFrom(name, Manifest(locked));
  }
  std::string BuildFrom(const std::string& name, const std::string& manifestText) {
    const std::string manifest = dir_.Write(name + ".json", manifestText);
    const KyxResult built = kyxtest::RunKyx({"build", manifest, dir_.File(name)}, dir_);
    EXPECT_EQ(built.status, 0) << built.err;
    return dir_.File(name);
  }

  // kyx export of database with args ("{out}" in an argument stands for
  // the output folder), and the --log it wrote. Every run writes its
  // output and log into a folder of its own: under wine a process that a
  // run started may still hold the files of that run for a moment.
  KyxResult Export(const std::string& database, std::vector<std::string> args, ExportLog* log,
                   const std::string& shellPrefix = "") {
    for (std::string& a : args)
      if (a == "{out}") a = out_;
    kyxtest::ScratchFolder run{kyxtest::PathForm::System};
    const std::string logFile = run.File("log.json");
    args.insert(args.begin(), {"export", database, "--log", logFile});
    shown_ = Shown(args);
    KyxResult result = kyxtest::RunKyx(args, run, shellPrefix);
    *log = ReadLog(logFile);
    return result;
  }

  static std::string AddonBeside(const char* folder) {
    const std::string bin = grv::sys::ExecutableFolder();
    return bin.substr(0, bin.find_last_of("/\\")) + grv::sys::kSeparator + folder +
           grv::sys::kSeparator + "kyx2web" + grv::sys::kLibrarySuffix;
  }

  // A copy of the packed add-on with one byte of its packed default style
  // sheet changed: the pack opens, the style sheet cannot be exported.
  std::string DamagedAddon() const {
    const char* source = std::getenv("KYX_SOURCE");
    const std::string style = kyxtest::ReadWholeFile(std::string(source ? source : "..") +
                                                     "/templates/kyx2web_htmlstyle.html");
    std::string addon = kyxtest::ReadWholeFile(AddonBeside("bin"));
    const size_t at = style.size() < 64 ? std::string::npos : addon.find(style.substr(0, 64));
    EXPECT_NE(at, std::string::npos) << "the style sheet is not in the packed add-on";
    if (at != std::string::npos) addon[at + 32] = static_cast<char>(~addon[at + 32]);
    return dir_.Write(std::string("damaged/kyx2web") + grv::sys::kLibrarySuffix, addon);
  }

  bool Written(const std::string& name) const {
    std::error_code missing;
    const auto size = std::filesystem::file_size(out_ + grv::sys::kSeparator + name, missing);
    return !missing && size > 0;
  }

  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
  std::string out_, db_, shown_;
};

// Every stop of the command before or instead of a generation run that
// completes: exit status 1, the boxes of the failure table in order, the
// options dialog only where the command gets that far, nothing written.
TEST_F(KyxExport, EveryStopShowsItsMessageAndReturnsMinusOne) {
  const std::string lockedDb = Build("locked.kyx", true);
  const std::string missingAddon = dir_.File("no-such-addon.so");
  const std::string missingAddonLine = "\n\nFile: " + missingAddon + "\n";
  const std::string damagedAddon = DamagedAddon();
  // A folder where the site's frameset goes: the generation fails.
  const std::string blocked = dir_.File("blocked");
  dir_.Write("blocked/index.html/placeholder.txt", "in the way");
  const std::string translations =
      dir_.Write("de.txt", "Prompt.HigherVerRequired=Bitte auf Ver%d.%d%d aktualisieren.\n");
  const std::string unsafe = dir_.Write("unsafe.txt", "Prompt.HigherVerRequired=Ver%s%n%d\n");
  struct Case {
    const char* what;
    std::string database;
    std::vector<std::string> args;
    std::vector<Box> boxes;  // answered "ok" unless the box says otherwise
    bool dialog;
    const char* reason = nullptr;  // what the last box says after its first line
  };
  // clang-format off
  const Case kCases[] = {
      {"no database", db_, {"--out", "{out}", "--param", "Database.HANDLE=0"},
       {{"No database is currently open, please first open a database and then try again.", kInfo}},
       false},
      {"host version too low", db_, {"--out", "{out}", "--host-version", "0x0407FFFF"},
       {{kUpgradePrompt, kInfo}}, false},
      {"version too low, Control alone held", db_,
       {"--out", "{out}", "--host-version", "0", "--keys", "ctrl"}, {{kUpgradePrompt, kInfo}},
       false},
      {"version too low, translated prompt", db_,
       {"--out", "{out}", "--host-version", "0x04070000", "--translations", translations},
       {{"Bitte auf Ver4.80 aktualisieren.", kInfo}}, false},
      {"version too low, translation not a safe format", db_,
       {"--out", "{out}", "--host-version", "0x04070000", "--translations", unsafe},
       {{kUpgradePrompt, kInfo}}, false},
      {"no selected item", db_, {"--out", "{out}", "--item", ""},
       {{"No info item currently selected. Please select one and then try again.", kInfo}},
       false},
      {"engine module 0", db_, {"--out", "{out}", "--param", "grvdll.HINSTANCE=0"},
       {{"Problems creating Webloom!\n\nThe host gave no grvdll.HINSTANCE.", kError}}, false},
      // A number that is no library's handle binds nothing: said as that,
      // not as an item missing from the database.
      {"engine module that binds nothing", db_,
       {"--out", "{out}", "--param", "grvdll.HINSTANCE=0x3039"},
       {{"Problems loading grv module!", kError}}, false,
       "(grvdll.HINSTANCE=0x3039) binds none of the 18 storage engine functions"},
      {"main window 0", db_, {"--out", "{out}", "--param", "MainWindow.HWND=0"},
       {{"Problems creating Webloom!\n\nThe host gave no MainWindow.HWND.", kError}}, false},
      {"item not found", db_, {"--out", "{out}", "--item", "Nowhere"},
       {{"No info item currently selected. Please select one and then try again.", kError}}, false,
       "'\\Organizer\\data\\Nowhere' is not in the open database"},
      {"locked database", lockedDb, {"--out", "{out}"},
       {{"Cannot export locked database!", kError}}, false},
      {"add-on file unreadable", db_,
       {"--out", "{out}", "--param", "AddonDLL.FullPath=" + missingAddon},
       {{"Could not read the template pack of '" + missingAddon + "': Failed to open file!",
         kError}},
       false, missingAddonLine.c_str()},
      // The dialog reads the default style sheet from the pack as it opens.
      {"damaged pack, cancelled", db_,
       {"--out", "{out}", "--addon", damagedAddon, "--answers", "cancel"},
       {{"The plugin file was corrupted, please re-install the plugin.", kError | 0x1, "cancel"}},
       false},
      {"dialog cancelled", db_, {"--out", "{out}", "--dialog", "cancel"}, {}, true},
      {"no target folder", db_, {},
       {{"The target folder must be specified to save the resulting webpages. Please try again.",
         kInfo}},
       true},
      // The reason follows the first line: the file in the way and the
      // system's word for it.
      {"generation error", db_, {"--out", blocked},
       {{"Problems creating Webloom!", kError}}, true, "blocked"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    ClearSettings();
    ExportLog log;
    const KyxResult r = Export(c.database, c.args, &log);
    SCOPED_TRACE(std::string(c.what) + ": " + shown_ + "\n" + r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(log.problem, "");
    ASSERT_EQ(log.boxes.size(), c.boxes.size()) << BoxList(log.boxes);
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      // The known text, or the known text as its first lines and the reason
      // after a blank line.
      const std::string& text = log.boxes[i].text;
      EXPECT_TRUE(text == c.boxes[i].text || text.rfind(c.boxes[i].text + "\n\n", 0) == 0) << text;
      EXPECT_EQ(log.boxes[i].flags, c.boxes[i].flags) << log.boxes[i].text;
      EXPECT_EQ(log.boxes[i].answer, c.boxes[i].answer.empty() ? "ok" : c.boxes[i].answer);
    }
    if (c.reason && !log.boxes.empty())
      EXPECT_NE(log.boxes.back().text.find(c.reason), std::string::npos) << log.boxes.back().text;
    EXPECT_EQ(log.dialogAnswers.size(), c.dialog ? 1u : 0u);
    // The progress display is only closed after a generation run that
    // returned.
    EXPECT_EQ(std::count(log.ranges.begin(), log.ranges.end(), ""), 0);
    EXPECT_TRUE(log.hasResult);
    EXPECT_EQ(log.returned, -1);
    EXPECT_EQ(log.resultText, "refresh.how=0");
    EXPECT_FALSE(Written("index.html"));
    EXPECT_EQ(r.out, "");
  }
}

#if !defined(_WIN32)
// Exports that cannot write the whole site: the first line a user knows,
// then the reason and the file; exit status 1 and no word of success. A
// full disk is a file size limit on the run (the system refuses the write
// that passes it, as on a full disk); the damaged pack is answered OK.
TEST_F(KyxExport, AnExportThatCannotWriteTheSiteSaysWhyAndExitsOne) {
  const std::string damagedAddon = DamagedAddon();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string shellPrefix;
    const char* firstLine;  // of the box that says why
    const char* reason;     // in that box, after its first line
  };
  // clang-format off
  const Case kCases[] = {
      {"full disk", {"--out", "{out}", "--no-word"}, "trap '' XFSZ; ulimit -f 16; ",
       "The plugin file was corrupted, please re-install the plugin.",
       "File too large (error 27)"},
      // The damaged template is the classic style sheet, which the site takes
      // without the search's shared files.
      {"damaged pack", {"--out", "{out}", "--no-search", "--addon", damagedAddon}, "",
       "The plugin file was corrupted, please re-install the plugin.", "Could not extract '"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    ClearSettings();
    ExportLog log;
    const KyxResult r = Export(db_, c.args, &log, c.shellPrefix);
    SCOPED_TRACE(std::string(c.what) + ": " + shown_ + "\n" + r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(log.returned, -1);
    EXPECT_EQ(r.out.find("The website is at"), std::string::npos) << r.out;
    bool said = false;
    for (const Box& box : log.boxes) {
      EXPECT_EQ(box.text.find("Successfully"), std::string::npos) << box.text;
      if (box.text.rfind(std::string(c.firstLine) + "\n\n", 0) == 0 &&
          box.text.find(c.reason) != std::string::npos)
        said = true;
    }
    EXPECT_TRUE(said) << BoxList(log.boxes);
  }
}

// A folder that takes no new files, with an earlier site in it: the box
// says the export could not write, with the file and the system's words,
// exit 1, no word of success, and the earlier site is as it was. A user
// gets that from the folder's permissions; the test runs as root, who may
// write anyway, so then the folder is made immutable instead (skipped where
// the system does not let the test do that).
TEST_F(KyxExport, AReadOnlyFolderIsReportedWithTheFileAndTheReason) {
  ClearSettings();
  ExportLog log;
  ASSERT_EQ(Export(db_, {"--out", "{out}", "--no-word"}, &log).status, 0) << shown_;
  const std::map<std::string, std::string> before = FilesOf(out_);
  const bool root = geteuid() == 0;
  const std::string quoted = "'" + out_ + "'";
  if (root) {
    if (std::system(("chattr +i " + quoted + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "no way to make a folder read-only for root here";
  } else {
    ASSERT_EQ(chmod(out_.c_str(), 0555), 0);
  }
  ClearSettings();
  const KyxResult r = Export(db_, {"--out", "{out}", "--no-word"}, &log);
  if (root)
    std::system(("chattr -i " + quoted).c_str());
  else
    chmod(out_.c_str(), 0755);
  SCOPED_TRACE(shown_ + "\n" + r.err + BoxList(log.boxes));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("The website is at"), std::string::npos) << r.out;
  const std::string reason = std::string(std::strerror(root ? EPERM : EACCES)) + " (error " +
                             std::to_string(root ? EPERM : EACCES) + ")";
  bool said = false;
  for (const Box& box : log.boxes) {
    EXPECT_EQ(box.text.find("Successfully"), std::string::npos) << box.text;
    if (box.text.rfind("Problems creating Webloom!\n\n", 0) == 0 &&
        box.text.find(reason) != std::string::npos &&
        box.text.find(CorePath(out_)) != std::string::npos)
      said = true;
  }
  EXPECT_TRUE(said) << "a box with the first line, the folder and " << reason;
  EXPECT_TRUE(FilesOf(out_) == before) << "the earlier site changed";
}
#endif

// An export that fails in a folder where an earlier export wrote a site:
// every file of that site is byte for byte what it was, the site still
// opens (its frameset has no placeholder left and shows pages that are
// there), and the failed export leaves nothing half made: no temporary file,
// no lock file. A full disk stops the export midway (a file size limit, as
// above); a damaged pack lets it go on to a site with holes.
TEST_F(KyxExport, AFailedExportLeavesTheEarlierSiteAsItWas) {
  const std::string damagedAddon = DamagedAddon();
  // Another notebook, with words of its own for the search index.
  const std::string otherDb = BuildFrom("other.kyx", std::string(R"({ "items": [
    { "name": "Garden", "hint": "Garden",
      "files": [ { "name": "_~_~_notes.rtf", "text": "{\\rtf1\\ansi Quince yarrow juniper.\\par}" } ] } ] })"));
  struct Case {
    const char* what;
    std::vector<std::string> earlierArgs, args;
    std::string shellPrefix;
    std::string database;           // of the failed export
    const char* blocked = nullptr;  // a file of the earlier site made a folder
  };
  const std::vector<Case> kCases = {
#if !defined(_WIN32)
    {"full disk",
     {"--out", "{out}", "--no-word"},
     {"--out", "{out}", "--no-word"},
     "trap '' XFSZ; ulimit -f 16; ",
     db_},
#endif
    {"damaged pack",
     {"--out", "{out}", "--no-search"},
     {"--out", "{out}", "--no-search", "--addon", damagedAddon},
     "",
     db_},
    // The tree page is written after the search index: the index of the
    // other notebook must not stay with the earlier tree.
    {"no tree page to be had",
     {"--out", "{out}"},
     {"--out", "{out}"},
     "",
     otherDb,
     "kyx2web_jstree.html"},
  };
  for (const Case& c : kCases) {
    out_ = dir_.File(std::string("earlier-") + c.what);
    ClearSettings();
    ExportLog log;
    const KyxResult earlier = Export(db_, c.earlierArgs, &log);
    ASSERT_EQ(earlier.status, 0) << c.what << ": " << shown_ << "\n" << earlier.err;
    if (c.blocked) {
      const std::string blocked = out_ + grv::sys::kSeparator + c.blocked;
      ASSERT_TRUE(std::filesystem::remove(blocked)) << blocked;
      std::filesystem::create_directories(blocked);
      kyxtest::WriteWholeFile(blocked + grv::sys::kSeparator + "in-the-way.txt", "a folder");
    }
    const std::map<std::string, std::string> before = FilesOf(out_);
    ASSERT_EQ(before.count("index.html"), 1u) << c.what;

    ClearSettings();
    const KyxResult failed = Export(c.database, c.args, &log, c.shellPrefix);
    SCOPED_TRACE(std::string(c.what) + ": " + shown_ + "\n" + failed.err + BoxList(log.boxes));
    EXPECT_EQ(failed.status, 1);
    const std::map<std::string, std::string> after = FilesOf(out_);
    for (const auto& file : before) {
      auto now = after.find(file.first);
      ASSERT_NE(now, after.end()) << file.first << " is gone";
      EXPECT_TRUE(now->second == file.second) << file.first << " changed";
    }
    for (const auto& file : after) {
      EXPECT_NE(file.first.rfind("~kx", 0), 0u) << "a temporary file: " << file.first;
      EXPECT_NE(file.first, ".kyx2web.lock");
      // The site's own files are the earlier ones: none of the failed
      // export's is added to them.
      if (file.first.rfind("kyx2web_", 0) == 0)
        EXPECT_EQ(before.count(file.first), 1u)
            << "a site file of the failed export: " << file.first;
    }
    const std::string index = after.at("index.html");
    for (const char* placeholder :
         {"%DocumentTitle%", "%TreeOutline%", "%DefaultPage%", "%SplitHoriVert%"})
      EXPECT_EQ(index.find(placeholder), std::string::npos) << placeholder;
    const std::vector<std::string> frames = FrameSources(index);
    EXPECT_EQ(frames.size(), 2u) << index;
    for (const std::string& page : frames)
      if (!c.blocked || page != c.blocked) EXPECT_EQ(after.count(page), 1u) << page;
  }
}

#if !defined(_WIN32)
// An export killed midway (by the file size limit, while the engine writes a
// large note out) leaves the staging files it had made; so did the add-on
// before it carried identities (a name of four digits, planted here). The
// next export into the folder removes them and writes the whole site.
TEST_F(KyxExport, WhatAKilledExportLeftIsRemovedByTheNext) {
  std::string words;
  while (words.size() < 200000) words += "Lorem ipsum dolor sit amet. ";
  const std::string bigDb = BuildFrom("big.kyx", R"({ "items": [
    { "name": "Home", "hint": "Home",
      "files": [ { "name": "_~_~_notes.rtf", "text": "{\\rtf1\\ansi )" +
                                                     words + R"(\\par}" } ] } ] })");
  ExportLog log;
  ASSERT_EQ(Export(db_, {"--out", "{out}"}, &log).status, 0) << shown_;
  const std::string planted = "~kx7F3A.tmp";
  kyxtest::WriteWholeFile(out_ + grv::sys::kSeparator + planted, "half a page");
  ClearSettings();
  const KyxResult killed = Export(bigDb, {"--out", "{out}"}, &log, "ulimit -f 64; ");
  ASSERT_NE(killed.status, 0) << shown_;
  ASSERT_FALSE(log.hasResult) << "the export was to be killed, not to end: " << shown_;
  int staged = 0;
  for (const auto& file : FilesOf(out_)) {
    if (file.first.rfind("~kx", 0) == 0 &&
        file.first.size() == std::string("~kx00000000FFFF.tmp").size())
      ++staged;
  }
  EXPECT_GT(staged, 0) << "the killed export left no staging file of its own";

  ClearSettings();
  const KyxResult next = Export(db_, {"--out", "{out}"}, &log);
  ASSERT_EQ(next.status, 0) << shown_ << "\n" << next.err;
  const std::map<std::string, std::string> site = FilesOf(out_);
  for (const auto& file : site)
    EXPECT_NE(file.first.rfind("~kx", 0), 0u) << "left behind: " << file.first;
  EXPECT_EQ(site.count("index.html"), 1u);
  EXPECT_EQ(site.count("kyx2web_search.js"), 1u);
}
#endif

#if !defined(_WIN32)
// A temporary folder on a volume that is full (a small file system of its
// own, mounted in a namespace of the run's own): one box says so, with the
// folder and the room left, and the export stops there; no box blames the
// add-on's file or a template. The volume fills as the export copies (the
// options dialog's style sheet fits, an attachment does not), or is full
// from the start (the dialog's copy fails, before the dialog shows).
TEST_F(KyxExport, AFullTemporaryFolderIsOneMessageThatStopsTheExport) {
  if (std::system("unshare -rm true 2>/dev/null") != 0)
    GTEST_SKIP() << "no mount namespace of its own for the test here";
  for (bool fullFirst : {false, true}) {
    SCOPED_TRACE(fullFirst ? "full before the dialog" : "fills during the export");
    const std::string temp = dir_.File(fullFirst ? "full-temp" : "small-temp");
    std::filesystem::create_directories(temp);
    const std::string fill = "cat /dev/zero > \"" + temp + "/filler\" 2>/dev/null; ";
    const std::string prefix = "unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs \"" + temp +
                               "\" && " + (fullFirst ? fill : "") + "TMPDIR=\"" + temp +
                               "\" exec \"$0\" \"$@\"' ";
    ExportLog log;
    const KyxResult r = Export(db_, {"--out", "{out}"}, &log, prefix);
    SCOPED_TRACE(shown_ + "\n" + r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(log.returned, -1);
    ASSERT_EQ(log.boxes.size(), 1u) << BoxList(log.boxes);
    const std::string& text = log.boxes[0].text;
    EXPECT_EQ(
        text.rfind("Problems creating Webloom!\n\nThe temporary folder '" + CorePath(temp), 0), 0u)
        << text;
    EXPECT_NE(text.find("' is full: "), std::string::npos) << text;
    EXPECT_NE(text.find(" free"), std::string::npos) << text;
    EXPECT_EQ(log.boxes[0].flags, kError);
    EXPECT_FALSE(Written("index.html"));
  }
}
#endif

#if !defined(_WIN32) && defined(RENAME_EXCHANGE)
// A process that swaps the picture folder of a note with a link to a folder
// outside, over and over (renameat2 RENAME_EXCHANGE), while the export
// writes the pictures: in 100 exports nothing lands outside and nothing
// there goes, and every export ends with its result.
TEST_F(KyxExport, SwappingAPictureFolderForALinkWritesNothingOutside) {
  std::string pictures;
  for (int i = 0; i < 8; ++i)
    pictures += "{\\\\pict\\\\pngblip\\\\picw10\\\\pich10 89504e470d0a1a0a0000000d494844520000000" +
                std::to_string(i) + "}";
  const std::string pictureDb =
      BuildFrom("pictures.kyx", R"({ "items": [
    { "name": "Home", "hint": "Home",
      "files": [ { "name": "_~_~_notes.rtf", "text": "{\\rtf1\\ansi Pictures )" +
                                    pictures + R"( here.\\par}" } ] } ] })");
  const std::string outside = dir_.File("outside");
  std::filesystem::create_directories(outside);
  const std::string canary = outside + "/canary.txt";
  kyxtest::WriteWholeFile(canary, "stays");

  const int kExports = 100;
  std::atomic<int> run{-1};
  std::atomic<bool> done{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    std::string folder, decoy;
    int current = -2;
    while (!done) {
      if (run != current) {
        current = run;
        const std::string base = dir_.File("race") + "/" + std::to_string(current);
        folder = base + "/home_files";
        decoy = base + "/decoy";
      }
      if (renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, decoy.c_str(), RENAME_EXCHANGE) == 0)
        ++swaps;
    }
  });
  int completed = 0;
  for (int i = 0; i < kExports; ++i) {
    out_ = dir_.File("race") + "/" + std::to_string(i);
    std::filesystem::create_directories(out_);
    ASSERT_EQ(symlink(outside.c_str(), (out_ + "/decoy").c_str()), 0);
    run = i;
    ClearSettings();
    ExportLog log;
    const KyxResult r =
        Export(pictureDb, {"--out", "{out}", "--word", "--builtin-converter"}, &log);
    EXPECT_TRUE(log.hasResult) << shown_ << "\n" << r.err;
    if (r.status == 0) ++completed;
  }
  done = true;
  swapper.join();
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(outside))
    found.push_back(entry.path().filename().string());
  EXPECT_EQ(found, std::vector<std::string>{"canary.txt"}) << "written outside the output folder";
  EXPECT_EQ(kyxtest::ReadWholeFile(canary), "stays");
  EXPECT_GT(swaps.load(), 0) << "the folder was never swapped";
  std::printf("%d of %d exports completed, %ld swaps\n", completed, kExports, swaps.load());
}
#endif

// While an export writes a folder (here the test holds the folder's lock, as
// an export does), a second export into it is refused: it says which folder
// and why, exits 1 and writes nothing. A lock file that a killed export left
// behind, held by nobody, stops nobody; a finished export leaves none.
TEST_F(KyxExport, ASecondExportIntoAFolderBeingWrittenIsRefused) {
  std::filesystem::create_directories(out_);
  const std::string lockFile = out_ + grv::sys::kSeparator + ".kyx2web.lock";
  {
    bool elsewhere = false;
    const platform::FileHandle held = platform::TakeFolderLock(lockFile, &elsewhere);
    ASSERT_NE(held, platform::kInvalidFile);
    ExportLog log;
    const KyxResult r = Export(db_, {"--out", "{out}"}, &log);
    platform::ReleaseFolderLock(held, lockFile);
    SCOPED_TRACE(shown_ + "\n" + r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(log.returned, -1);
    ASSERT_EQ(log.boxes.size(), 1u) << BoxList(log.boxes);
    const std::string& text = log.boxes[0].text;
    EXPECT_EQ(text.rfind("Problems creating Webloom!\n\n", 0), 0u) << text;
    EXPECT_NE(text.find(CorePath(out_)), std::string::npos) << text;
    EXPECT_NE(text.find("being written by another export"), std::string::npos) << text;
    EXPECT_EQ(log.boxes[0].flags, kError);
    EXPECT_EQ(r.out.find("The website is at"), std::string::npos) << r.out;
    EXPECT_EQ(FilesOf(out_).size(), 0u) << "nothing written";
  }
  kyxtest::WriteWholeFile(lockFile, "left by an export that was killed");
  ExportLog log;
  const KyxResult r = Export(db_, {"--out", "{out}"}, &log);
  SCOPED_TRACE(shown_ + "\n" + r.err + BoxList(log.boxes));
  EXPECT_EQ(r.status, 0);
  const std::map<std::string, std::string> site = FilesOf(out_);
  EXPECT_EQ(site.count("index.html"), 1u);
  EXPECT_EQ(site.count(".kyx2web.lock"), 0u) << "a finished export leaves no lock";
}

TEST_F(KyxExport, CompletedRunWritesTheSiteAndClosesTheProgress) {
  ExportLog log;
  const KyxResult r = Export(db_, {"--out", "{out}", "--all", "--item", "Home/News"}, &log);
  SCOPED_TRACE(shown_ + "\n" + r.err);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(log.problem, "");
  // The dialog showed the stored settings that kyx wrote from its options.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"TargetFolder", platform::UserPath(CorePath(out_))},
      {"Range", "1"},
      {"SplitFrame", "0"},
      {"ConvertRTF2HTML", "1"}};
  EXPECT_EQ(log.dialogFields, fields);
  EXPECT_EQ(log.dialogAnswers, std::vector<std::string>{"ok"});
  EXPECT_EQ(log.ranges,
            (std::vector<std::string>{"Scanning 1 ...", "Scanning 2 ...", "Scanning 3 ...", ""}));
  EXPECT_GT(log.steps, 0);
  ASSERT_EQ(log.boxes.size(), 1u) << BoxList(log.boxes);
  EXPECT_EQ(log.boxes[0].text, kDoneQuestion);
  EXPECT_EQ(log.boxes[0].flags, kQuestionYesNo);
  EXPECT_EQ(log.boxes[0].answer, "no");
  EXPECT_TRUE(log.hasResult);
  EXPECT_EQ(log.returned, 0);
  // The entire database, although News was selected.
  for (const char* page : {"index.html", "home.html", "news.html", "contact.html", "list.txt"})
    EXPECT_TRUE(Written(page)) << page;
  EXPECT_NE(kyxtest::ReadWholeFile(out_ + grv::sys::kSeparator + "home.html").find("Welcome home."),
            std::string::npos);
  EXPECT_EQ(r.out, "The website is at " + out_ + grv::sys::kSeparator + "index.html\n");
}

// Options that name a setting reach the site through the settings store
// and the dialog; the branch of the selected item is the default scope.
TEST_F(KyxExport, OptionsReachTheSiteThroughTheStoredSettings) {
  const std::string style = dir_.Write("own.css", "p.e2e-mark { color: #123456 }");
  ExportLog log;
  const KyxResult r = Export(
      db_,
      {"--out", "{out}", "--item", "Home", "--rows", "--outline", "--no-word", "--style", style},
      &log);
  SCOPED_TRACE(shown_ + "\n" + r.err);
  ASSERT_EQ(r.status, 0);
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"TargetFolder", platform::UserPath(CorePath(out_))},
      {"Range", "0"},
      {"SplitFrame", "1"},
      {"ConvertRTF2HTML", "0"}};
  EXPECT_EQ(log.dialogFields, fields);
  const std::string index = kyxtest::ReadWholeFile(out_ + grv::sys::kSeparator + "index.html");
  EXPECT_NE(index.find("<frameset rows="), std::string::npos) << index;
  EXPECT_TRUE(Written("kyx2web_outline.html"));
  EXPECT_FALSE(Written("kyx2web_jstree.html"));
  EXPECT_TRUE(Written("news.html"));
  EXPECT_FALSE(Written("contact.html")) << "outside the branch of Home";
  EXPECT_NE(kyxtest::ReadWholeFile(out_ + grv::sys::kSeparator + "home.html").find("e2e-mark"),
            std::string::npos);
}

// Control and Alt held as the upgrade prompt closes let an old host pass.
TEST_F(KyxExport, ControlAndAltPassTheVersionGate) {
  ExportLog log;
  const KyxResult r =
      Export(db_, {"--out", "{out}", "--host-version", "0x0407FFFF", "--keys", "ctrl,alt"}, &log);
  SCOPED_TRACE(shown_ + "\n" + r.err);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(log.boxes.size(), 2u) << BoxList(log.boxes);
  EXPECT_EQ(log.boxes[0].text, kUpgradePrompt);
  EXPECT_EQ(log.boxes[1].text, kDoneQuestion);
  EXPECT_TRUE(Written("index.html"));
}

// An add-on without its pack: no message about the pack, the dialog still
// shows and the generation still runs, without the packed templates, until
// the plain-text note page misses its template; a run that did not write
// the whole site ends with exit status 1.
TEST_F(KyxExport, WithoutThePackTheDialogShowsAndTheRunGoesOn) {
  ExportLog log;
  const KyxResult r =
      Export(db_, {"--out", "{out}", "--no-word", "--addon", AddonBeside("unpacked")}, &log);
  SCOPED_TRACE(shown_ + "\n" + r.err);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(log.dialogAnswers, std::vector<std::string>{"ok"});
  ASSERT_FALSE(log.ranges.empty());
  EXPECT_EQ(log.ranges.front(), "Scanning 1 ...");
  EXPECT_EQ(log.ranges.back(), "");
  ASSERT_FALSE(log.boxes.empty());
  for (const Box& box : log.boxes) {
    EXPECT_EQ(box.text.rfind("Could not find template file '", 0), 0u) << box.text;
    EXPECT_EQ(box.flags, kError) << box.text;
  }
  EXPECT_EQ(log.returned, -1);
  EXPECT_EQ(r.out.find("The website is at"), std::string::npos);
}

#if !defined(_WIN32)
// --interactive on Linux: the user fills in the options dialog on the
// terminal. Here the user picks the second scope item (the entire database)
// and presses OK.
TEST_F(KyxExport, InteractiveUserFillsInTheDialogOnTheTerminal) {
  kyxtest::ScratchFolder run{kyxtest::PathForm::System};
  const std::string logFile = run.File("log.json");
  std::string command =
      "printf '3\\n2\\n8\\n' | " + kyxtest::Quoted(grv::sys::ExecutableFolder() + "/kyx");
  for (const std::string& a : {std::string("export"), db_, std::string("--out"), out_,
                               std::string("--interactive"), std::string("--log"), logFile})
    command += " " + kyxtest::Quoted(a);
  command += " >" + kyxtest::Quoted(run.File("out.txt")) + " 2>&1";
  const int raw = std::system(command.c_str());
  const std::string shown = kyxtest::ReadWholeFile(run.File("out.txt"));
  ASSERT_TRUE(WIFEXITED(raw)) << shown;
  EXPECT_EQ(WEXITSTATUS(raw), 0) << shown;
  EXPECT_NE(shown.find("Scope to export:  (*) Current branch  ( ) Entire database"),
            std::string::npos)
      << shown;
  const ExportLog log = ReadLog(logFile);
  EXPECT_EQ(log.dialogAnswers, std::vector<std::string>{"ok"});
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"TargetFolder", platform::UserPath(CorePath(out_))},
      {"Range", "1"},
      {"SplitFrame", "0"},
      {"ConvertRTF2HTML", "1"}};
  EXPECT_EQ(log.dialogFields, fields);
  EXPECT_TRUE(Written("contact.html")) << "the entire database, as chosen";
  // What the user confirmed in the dialog stays stored, as in a host.
  EXPECT_EQ(kyxtest::RunKyx({"settings", "get", "LoomwebExprotRange"}, run).out, "1\n");
  EXPECT_EQ(kyxtest::RunKyx({"settings", "get", "PathHistory_Webloom"}, run).out,
            platform::UserPath(CorePath(out_)) + "\n");
}
#endif

// The sample notebook, exported: every link of every page leads to a file of
// the site.
TEST_F(KyxExport, EveryLinkOfTheSampleSiteLeadsToAFileOfIt) {
  const char* source = std::getenv("KYX_SOURCE");
  const std::string manifest =
      std::string(source ? source : "..") + "/examples/sample/manifest.json";
  const KyxResult built = kyxtest::RunKyx({"build", manifest, dir_.File("sample.kyx")}, dir_);
  ASSERT_EQ(built.status, 0) << built.err;
  for (const char* pane : {"--tree", "--outline"}) {
    ExportLog log;
    const KyxResult r = Export(dir_.File("sample.kyx"), {"--out", "{out}", "--all", pane}, &log);
    ASSERT_EQ(r.status, 0) << shown_ << "\n" << r.err;
    EXPECT_TRUE(Written("index.html"));
    for (const std::string& problem : webgen_testing::SiteLinkProblems(out_))
      ADD_FAILURE() << pane << ": " << problem;
  }
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Titles and file names beyond ASCII, stored as a host stores them: in the
// system's ANSI code page (UTF-8 on Linux). The code page of the run decides
// which groups it can hold; ctest runs this test under several of them in
// the Windows build (UTF-8, windows-1252, -1253, -1251).
TEST_F(KyxExport, NamesBeyondAsciiAreTheFilesThePagesLinkAndTheIndexFinds) {
  struct Group {
    const char* title;
    const char* attachment;
    const char* picture;  // linked by a web page under its own name
  };
  // clang-format off
  const Group groups[] = {
      {"Caf\xC3\xA9 Gr\xC3\xBC\xC3\x9F" "e", "R\xC3\xA9sum\xC3\xA9 final.txt", "Stra\xC3\x9F" "e.gif"},
      {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCF\x8C \xCE\xB8\xCE\xAD\xCE\xBC\xCE\xB1",
       "\xCE\xA3\xCE\xB7\xCE\xBC\xCE\xB5\xCE\xB9\xCF\x8E\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82.txt",
       "\xCE\x95\xCE\xB9\xCE\xBA\xCF\x8C\xCE\xBD\xCE\xB1.gif"},
      {"\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0 \xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82",
       "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB8.txt",
       "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.gif"},
  };
  // clang-format on
  std::vector<const Group*> held;
  std::string items;
  for (const Group& g : groups) {
    std::string title, attachment, picture;
    if (!platform::Utf8ToAnsi(g.title, &title) ||
        !platform::Utf8ToAnsi(g.attachment, &attachment) ||
        !platform::Utf8ToAnsi(g.picture, &picture))
      continue;
    const std::string n = std::to_string(held.size());
    held.push_back(&g);
    items +=
        std::string(items.empty() ? "" : ",\n") + "{ \"name\": \"Note" + n + "\", \"hint\": \"" +
        title +
        "\", \"files\": [ { \"name\": \"_~_~_notes.rtf\", \"text\": \"{\\\\rtf1\\\\ansi Note " + n +
        ".\\\\par}\" }, { \"name\": \"" + attachment + "\", \"text\": \"attached " + n +
        "\" } ] },\n{ \"name\": \"Page" + n + "\", \"hint\": \"Page " + n +
        "\", \"files\": [ { \"name\": \"page" + n + ".html\", \"text\": \"<html><body><img src='" +
        picture + "'></body></html>\" }, { \"name\": \"" + picture + "\", \"text\": \"GIF89a " + n +
        "\" } ] }";
  }
  ASSERT_FALSE(held.empty()) << "the code page holds none of the groups";
  const std::string manifest = dir_.Write("names.json", "{ \"items\": [\n" + items + "\n] }\n");
  const KyxResult built = kyxtest::RunKyx({"build", manifest, dir_.File("names.kyx")}, dir_);
  ASSERT_EQ(built.status, 0) << built.err;
  ExportLog log;
  const KyxResult r = Export(dir_.File("names.kyx"), {"--out", "{out}", "--all"}, &log);
  ASSERT_EQ(r.status, 0) << shown_ << "\n" << r.err;

  const std::filesystem::path site = std::filesystem::u8path(out_);
  searchindex::TIndexReader index(out_);
  ASSERT_TRUE(index.ok()) << index.problem();
  for (size_t i = 0; i < held.size(); ++i) {
    const Group& g = *held[i];
    SCOPED_TRACE(g.title);
    // The files have their Unicode names on disk.
    EXPECT_EQ(FileBytes(site / std::filesystem::u8path(g.attachment)),
              "attached " + std::to_string(i));
    EXPECT_EQ(FileBytes(site / std::filesystem::u8path(g.picture)), "GIF89a " + std::to_string(i));
    // The index holds the title's words as the reader types them.
    for (const std::u32string& word :
         searchindex::FoldedWords(searchindex::DecodePageText(g.title, true)))
      EXPECT_FALSE(index.PostingsOf(textops::EncodeUtf8(word)).empty())
          << textops::EncodeUtf8(word);
  }
  // The menus' and the tree's links lead to those files.
  for (const std::string& problem : webgen_testing::SiteLinkProblems(out_))
    ADD_FAILURE() << problem;
}

TEST_F(KyxExport, BadUseGivesAMessageAndAnExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // clang-format off
  const Case kCases[] = {
      {{"export"}, 2, "kyx: export: missing the database; try 'kyx export --help'\n"},
      {{"export", db_, "--dialog", "maybe"}, 2, "kyx: export: --dialog takes ok or cancel"},
      {{"export", dir_.File("none.kyx"), "--out", dir_.File("never")},
       1, "kyx: cannot open the database " + dir_.File("none.kyx") + ": "},
      {{"export", db_, "--addon", dir_.File("none.so")},
       1, "kyx: cannot load the add-on " + dir_.File("none.so") + ": "},
      {{"export", db_, "--log", dir_.File("no/such/folder/log.json")},
       1, "kyx: cannot create the log file " + dir_.File("no/such/folder/log.json") + ": "},
  };
  // clang-format on
  for (const Case& c : kCases) {
    const KyxResult r = kyxtest::RunKyx(c.args, dir_);
    EXPECT_EQ(r.status, c.status) << Shown(c.args) << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << Shown(c.args) << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << Shown(c.args) << "\n" << r.err;
  }
  // Without a database to export, no target folder was made.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("never")));
  const KyxResult help = kyxtest::RunKyx({"export", "--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--out DIR"), std::string::npos) << help.out;
}

// A stop is said by what stopped it, in kyx's one line after the add-on's
// own boxes: Cancel pressed (in the dialog, at a box), an item that is not
// there, the end of the user's input, or the add-on's message.
TEST_F(KyxExport, AStopIsSaidByWhatStoppedIt) {
  const std::string lockedDb = Build("locked-stop.kyx", true);
  const std::string damagedAddon = DamagedAddon();
  struct Case {
    const char* what;
    std::string database;
    std::vector<std::string> args;
    std::string shellPrefix;
    std::string reason;
  };
  const std::vector<Case> kCases = {
    {"dialog cancelled",
     db_,
     {"--out", "{out}", "--dialog", "cancel"},
     "",
     "Cancel pressed in the options dialog"},
    {"no such item",
     db_,
     {"--out", "{out}", "--item", "Nowhere"},
     "",
     "no item \\Organizer\\data\\Nowhere in the database"},
    {"box cancelled",
     db_,
     {"--out", "{out}", "--addon", damagedAddon, "--answers", "cancel"},
     "",
     "Cancel pressed at the message \"The plugin file was corrupted, please re-install the "
     "plugin.: "},
    {"the add-on's message", lockedDb, {"--out", "{out}"}, "", "Cannot export locked database!"},
#if !defined(_WIN32)
    {"end of input",
     db_,
     {"--out", "{out}", "--interactive"},
     "exec </dev/null; ",
     "the input ended before the options dialog was closed"},
#endif
  };
  for (const Case& c : kCases) {
    ClearSettings();
    ExportLog log;
    const KyxResult r = Export(c.database, c.args, &log, c.shellPrefix);
    SCOPED_TRACE(std::string(c.what) + ": " + shown_ + "\n" + r.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(log.returned, -1);
    const std::string line = "kyx: the export of " + c.database + " stopped: " + c.reason;
    const size_t at = r.err.find(line);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
      EXPECT_EQ(r.err.find('\n', at), r.err.size() - 1) << "the last line";
    EXPECT_EQ(r.err.find("returned"), std::string::npos);
    // The terminal form shows itself on standard output; nothing else does.
    if (c.shellPrefix.empty()) EXPECT_EQ(r.out, "");
  }
}

// What an export prints: by default the progress, the boxes that are not
// the closing question and where the site is; -v also the dialog's fields
// and the closing question with its answer; -q nothing but errors.
TEST_F(KyxExport, WhatAnExportPrintsFollowsItsVerbosity) {
  const std::string question = std::string("[Tessaly] ") + kDoneQuestion;
  struct Case {
    const char* flag;
    bool progress, dialog, closingQuestion, site;
  };
  // clang-format off
  const Case kCases[] = {
      {nullptr, true, false, false, true},
      {"-v", true, true, true, true},
      {"--verbose", true, true, true, true},
      {"-q", false, false, false, false},
      {"--quiet", false, false, false, false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    ClearSettings();
    ExportLog log;
    std::vector<std::string> args = {"--out", "{out}"};
    if (c.flag) args.push_back(c.flag);
    const KyxResult r = Export(db_, args, &log);
    SCOPED_TRACE(shown_ + "\n" + r.err);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("Scanning 1 ...") != std::string::npos, c.progress);
    EXPECT_EQ(r.err.find("TargetFolder: ") != std::string::npos, c.dialog);
    EXPECT_EQ(r.err.find(question) != std::string::npos, c.closingQuestion);
    EXPECT_EQ(r.out.find("The website is at ") != std::string::npos, c.site) << r.out;
    if (!c.progress) EXPECT_EQ(r.err, "");
    ASSERT_EQ(log.boxes.size(), 1u) << "every box is logged whatever is printed";
  }
  // The boxes that are not the closing question show by default, with the
  // answer where there is a choice; -q keeps only those with an error icon.
  ClearSettings();
  ExportLog log;
  const KyxResult old = Export(db_, {"--out", "{out}", "--host-version", "0x04070000"}, &log);
  EXPECT_NE(old.err.find(std::string("[Tessaly] ") + kUpgradePrompt + "\n"), std::string::npos)
      << old.err;
  ClearSettings();
  const KyxResult locked = Export(Build("locked-q.kyx", true), {"--out", "{out}", "-q"}, &log);
  EXPECT_NE(locked.err.find("[Tessaly] Cannot export locked database!\n"), std::string::npos)
      << locked.err;
  ClearSettings();
  const KyxResult quietInfo =
      Export(db_, {"--out", "{out}", "--host-version", "0x04070000", "-q"}, &log);
  EXPECT_EQ(quietInfo.err.find(kUpgradePrompt), quietInfo.err.rfind("stopped: ") + 9)
      << "said once, as the reason: " << quietInfo.err;
}

// Options of kyx export apply to that export: after "--rows" the next
// export without it is in columns again, and the stored settings are as
// they were. With --save they stay for the next export.
TEST_F(KyxExport, OptionsApplyToOneExportUnlessSaved) {
  const std::string index = out_ + grv::sys::kSeparator + "index.html";
  struct Case {
    const char* what;
    std::vector<std::string> first;
    const char* secondFrameset;    // of the export after it, without options
    const char* storedAboveBelow;  // kyx settings get after the first; null: not stored
  };
  const Case kCases[] = {
      {"for this run", {"--out", "{out}", "--rows"}, "<frameset cols=", nullptr},
      {"saved", {"--out", "{out}", "--rows", "--save"}, "<frameset rows=", "1"},
  };
  for (const Case& c : kCases) {
    ClearSettings();
    ExportLog log;
    const KyxResult first = Export(db_, c.first, &log);
    SCOPED_TRACE(std::string(c.what) + ": " + shown_ + "\n" + first.err);
    ASSERT_EQ(first.status, 0);
    EXPECT_NE(kyxtest::ReadWholeFile(index).find("<frameset rows="), std::string::npos);
    const KyxResult stored = kyxtest::RunKyx({"settings", "get", "LoomwebAboveBelow"}, dir_);
    if (c.storedAboveBelow) {
      EXPECT_EQ(stored.out, std::string(c.storedAboveBelow) + "\n") << stored.err;
    } else {
      EXPECT_EQ(stored.status, 1) << stored.out;
      // Nothing else the first export was given stays either.
      const KyxResult list = kyxtest::RunKyx({"settings", "list"}, dir_);
      EXPECT_EQ(list.out.find(" = "), std::string::npos) << list.out;
    }
    const KyxResult second = Export(db_, {"--out", "{out}"}, &log);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(kyxtest::ReadWholeFile(index).find(c.secondFrameset), std::string::npos)
        << kyxtest::ReadWholeFile(index);
  }
  // Settings stored before an export are as they were after it.
  ClearSettings();
  ASSERT_EQ(kyxtest::RunKyx({"settings", "set", "LoomwebAboveBelow", "1"}, dir_).status, 0);
  ExportLog log;
  ASSERT_EQ(Export(db_, {"--out", "{out}", "--cols", "--outline"}, &log).status, 0);
  EXPECT_NE(kyxtest::ReadWholeFile(index).find("<frameset cols="), std::string::npos);
  EXPECT_EQ(kyxtest::RunKyx({"settings", "get", "LoomwebAboveBelow"}, dir_).out, "1\n");
  EXPECT_EQ(kyxtest::RunKyx({"settings", "get", "LoomwebSimple"}, dir_).status, 1);
  // The store is shared with the tests after this one (the Windows suite's
  // wine prefix): they start from the defaults.
  ClearSettings();
}

}  // namespace
