/*
 * Holds the one table that ties each command name to its help texts and its function, and joins
 * the add-on's settings with what the manual says of them. The table is built on the first call of
 * CommandTable; FindCommand and CommandDocs both read it, so running a command and describing it
 * cannot disagree on the names. SettingDocs goes through KnownSettings and adds to each setting a
 * meaning from kMeanings and the export options that write it. A new command needs a declaration
 * and a row here; a new known setting needs a row in kMeanings.
 */
#include "host/commands.h"

#include <iostream>

#include "host/export_options.h"
#include "settings/settings.h"

namespace kyxhost {

// These must stay outside the unnamed namespace below. Declared inside it they would be other
// functions, local to this file and without a body, and the table could not link to the ones the
// commands define.
int Cmd_build(CommandContext& ctx);
int Cmd_import(CommandContext& ctx);
int Cmd_tree(CommandContext& ctx);
int Cmd_pack(CommandContext& ctx);
int Cmd_settings(CommandContext& ctx);
int Cmd_about(CommandContext& ctx);
int Cmd_export(CommandContext& ctx);
int Cmd_help(CommandContext& ctx);

namespace {

// Rows are filled by position: name, operands, summary, description, options with their value
// names, examples, then the function. Swapping two neighbouring texts still compiles and shows
// only in the help. The export row takes its description and options from functions, so its help
// follows the same option list that SettingDocs reads.
std::vector<CommandEntry> MakeTable() {
  return {
      {{"build",
        "MANIFEST.json DB.kyx",
        "create a database from a manifest",
        "The manifest is a JSON file of items (titled by their hint), their notes,\n"
        "files and sub-items, and the links between items; see MANIFEST FORMAT in\n"
        "kyx(1). Source paths are relative to the manifest's folder. The database is\n"
        "written atomically: a failed build leaves no file.\n",
        {},
        {{"kyx build notes.json notes.kyx", "makes notes.kyx from the manifest notes.json"}}},
       Cmd_build},
      {{"import",
        "FOLDER DB.kyx",
        "create a database from a folder tree of notes",
        "Each sub-folder of FOLDER becomes an item titled by its name; its notes.rtf\n"
        "(or notes.txt, wrapped as RTF) is the item's note, every other file an\n"
        "attachment. Files directly in FOLDER belong to no item and are skipped with a\n"
        "warning; a FOLDER without sub-folders is an error (exit status 1).\n",
        {},
        {{"kyx import ~/notes notes.kyx", "makes notes.kyx from the folders below ~/notes"}}},
       Cmd_import},
      {{"tree",
        "DB.kyx [FOLDER] [--offset N]",
        "print the item tree with titles, files and attributes",
        "Prints the folders and files below FOLDER (default \\Organizer\\data\\) as the\n"
        "engine reports them: the name, the hint in quotes, attributes and time, then\n"
        "the item links.\n",
        {{"--offset", "N",
          "the database starts N bytes into the file, as the template pack "
          "at the end of the add-on's library"}},
        {{"kyx tree notes.kyx", "the whole tree of notes.kyx"},
         {"kyx tree notes.kyx '\\Organizer\\data\\Home'", "the branch of the item Home"}}},
       Cmd_tree},
      {{"pack",
        "RAW FILE... OUT",
        "append files to a library as its template pack",
        "Writes OUT, a copy of the library RAW with the files appended as its template\n"
        "pack (index text and trailer), with the writer of the add-on's options dialog.\n"
        "The build makes the add-on a host loads with it.\n",
        {},
        {{"kyx pack kyx2web.so loomwebtempl.kyx kyx2web-packed.so",
          "appends the template database loomwebtempl.kyx to a copy of kyx2web.so"}}},
       Cmd_pack},
      {{"settings",
        "list | get NAME | set NAME VALUE | set-string NAME VALUE | unset NAME",
        "read and change the add-on's settings",
        "list shows every stored value, then the known values that are not stored with\n"
        "their defaults; get prints one value; set stores an integer when VALUE is a\n"
        "decimal or 0x-hexadecimal 32-bit number, else a string; set-string always a\n"
        "string; unset removes a value. See SETTINGS in kyx(1) for what each means.\n",
        {},
        {{"kyx settings list", "what is stored, and the defaults of the rest"},
         {"kyx settings set LoomwebAboveBelow 1", "frames one above the other in later exports"},
         {"kyx settings unset PathHistory_Webloom", "forgets the last target folder"}}},
       Cmd_settings},
      {{"about",
        "[ADDON]",
        "load an add-on and print its description and menu registration",
        "Loads the add-on library (default: the one kyx finds beside itself or in\n"
        "../lib/webloom) as a host does at start-up and prints its description, the\n"
        "menu registration text it returns and the version its file carries.\n",
        {},
        {{"kyx about", "the add-on kyx exports with"},
         {"kyx about ./kyx2web.so", "another build of the add-on"}}},
       Cmd_about},
      {{"export",
        "DB.kyx [options]",
        "export the database as a website through the add-on, as a host runs it",
        ExportDescription(),
        ExportOptionTexts(),
        {{"kyx export notes.kyx --all --out site",
          "the entire database into the folder site (made when it is not there)"},
         {"kyx export notes.kyx --item Home/Projects --rows --out projects",
          "the branch of Home/Projects, frames one above the other, for this export only"},
         {"kyx export notes.kyx --outline --save --out site",
          "a static outline, kept stored for later exports"},
         {"kyx export notes.kyx --out site -v",
          "also shows the dialog's fields and every answer"}}},
       Cmd_export},
      {{"help",
        "[COMMAND]",
        "print the help of a command, or the list of commands",
        "",
        {},
        {{"kyx help export", "the options of kyx export"}}},
       Cmd_help},
  };
}

// Rows are found by name, so their order is free: the manual follows the order of KnownSettings. A
// row whose name is not among the known settings is never shown.
struct SettingMeaning {
  const char* name;
  const char* meaning;
};

// clang-format off
const SettingMeaning kMeanings[] = {
    {kTargetFolderValue, "the target folder of the export, the last one confirmed in the "
                         "options dialog"},
    {kExportRangeValue, "1 exports the entire database, 0 the branch of the selected item"},
    {kFramesAboveBelowValue, "1 puts the navigation frame above the page, 0 beside it"},
    {kKeepRtfFormattingValue, "1 exports notes with their formatting and pictures (through an "
                              "installed word processor, else the built-in converter), 0 as "
                              "plain text"},
    {kBuiltinConverterValue, "1 converts formatted notes with the built-in converter even where "
                             "a word processor is installed"},
    {kCustomStyleSheetValue, "the text of a custom style sheet for the pages; empty: the "
                             "add-on's own"},
    {kSimpleOutlineValue, "1 makes the navigation pane a static indented outline, 0 an "
                          "expandable tree"},
    {kUrlDetectValue, "1 makes web addresses in plain-text notes links"},
    {kPhotoFrameEnabledValue, "1 gives pictures a picture-frame page, 0 shows the picture "
                              "itself"},
    {kWebFileExtsValue, "the extensions, separated by \";\", of the files that make an item "
                        "without a note a web page or picture item, in order of preference"},
    {kSearchValue, "1 gives the site a search box and index, with the style and script shared "
                   "by the pages; 0 pages that carry their own"},
};
// clang-format on

}  // namespace

// A static inside the function is built at the first call, once even with several threads, and so
// does not depend on the order in which globals of other files are set up. It is not changed
// afterwards, so references and pointers into it stay good until the program ends.
const std::vector<CommandEntry>& CommandTable() {
  static const std::vector<CommandEntry> table = MakeTable();
  return table;
}

// The match is exact, including case: "Tree" does not find "tree". The pointer leads into the
// static table, so the caller must not delete it; a null must be checked for, as kyx help does to
// throw UnknownCommand.
const CommandEntry* FindCommand(const std::string& name) {
  for (const CommandEntry& c : CommandTable())
    if (c.doc.name == name) return &c;
  return nullptr;
}

// Builds a new list at each call, without the function pointers, so the texts can be printed
// without any means to run a command. The order is that of the table.
std::vector<CommandDoc> CommandDocs() {
  std::vector<CommandDoc> docs;
  for (const CommandEntry& c : CommandTable()) docs.push_back(c.doc);
  return docs;
}

// The result has one entry for each known setting, in the order of KnownSettings, which also sets
// count. An error on one setting gives up the whole list, so a caller gets either all entries or
// none.
std::vector<SettingDoc> SettingDocs() {
  std::vector<SettingDoc> docs;
  int count = 0;
  const TSettingInfo* known = KnownSettings(&count);
  for (int i = 0; i < count; ++i) {
    const TSettingInfo& s = known[i];
    // Starts as null for each setting, so that a missing row cannot pass unnoticed with the
    // meaning of the setting before.
    const char* meaning = nullptr;
    // Wrapping the name in std::string compares the characters, not the addresses of two literals.
    // The loop does not stop at a match, so with two rows for one name the later would win.
    for (const SettingMeaning& m : kMeanings)
      if (std::string(m.name) == s.name) meaning = m.meaning;
    if (!meaning)
      throw CommandError(std::string("the manual has no meaning for the setting ") + s.name);
    SettingDoc doc;
    doc.name = s.name;
    // Every kind other than String and Flag is shown as "integer", so a kind added later would be
    // too until it gets a branch here.
    doc.type = s.kind == TSettingKind::String ? "string"
               : s.kind == TSettingKind::Flag ? "flag"
                                              : "integer";
    // A string default is shown in quotes, which keeps an empty one visible: null and "" both give
    // a pair of quotes. A flag or an integer is shown as its bare number, such as 1.
    doc.defaultValue = s.kind == TSettingKind::String
                           ? "\"" + std::string(s.defaultString ? s.defaultString : "") + "\""
                           : std::to_string(s.defaultNumber);
    doc.meaning = meaning;
    // One setting may be written by several options: the first name is added bare and each later
    // one after a comma, as in "--a, --b". Options without a setting have null there, and the test
    // for it must come first, since a std::string cannot be made from null. A setting no option
    // writes keeps the text empty.
    for (size_t o = 0; o < kExportOptionCount; ++o)
      if (kExportOptions[o].setting && std::string(kExportOptions[o].setting) == s.name)
        doc.options += (doc.options.empty() ? "" : ", ") + std::string(kExportOptions[o].name);
    docs.push_back(doc);
  }
  return docs;
}

}  // namespace kyxhost
