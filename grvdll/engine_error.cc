/*
 * Makes the Error objects for failures of the engine and reads their texts back. Each maker fills
 * in a fixed id and message, a list of parameters and, in most cases, advice for the user. The
 * parameters are one string with a line per value and the error code last; OneLine and
 * ParameterValue depend on that layout. The ids are compared literally by tests, so changing one
 * changes behaviour that others rely on.
 */
#include "grvdll/engine_error.h"

namespace grv {

const char kAdviceCheckFile[] =
    "Please check the file name / file path / access rights, and whether another program "
    "holds the file.";
const char kAdviceDamaged[] =
    "The database file is damaged or was not written completely. Restore it from a backup, "
    "or build it again.";
const char kAdviceTarget[] =
    "Please check the target path, the free disk space and the access rights of the target "
    "folder.";

// Joins the texts into one line for places without room for several, leaving out the advice. A bad
// name "a/b" gives "Invalid entry name! [GrvBuild.BadName]: Name = a/b; Problem = ...; ErrCode=0".
std::string OneLine(const ErrorTexts& texts) {
  std::string text = texts.message + " [" + texts.id + "]";
  if (!texts.where.empty()) text += " " + texts.where;
  if (!texts.parameters.empty()) {
    text += ":";
    size_t start = 0;
    // Handles the lines that end in a line break; the rest after the last break is added below,
    // without a semicolon.
    for (size_t end; (end = texts.parameters.find('\n', start)) != std::string::npos;
         start = end + 1) {
      text += " " + texts.parameters.substr(start, end - start) + ";";
    }
    text += " " + texts.parameters.substr(start);
  }
  return text;
}

// Returns the value of the first line whose key equals name, case included. A missing key and an
// empty value both give "". A value that itself holds a line break comes back only up to that
// break.
std::string ParameterValue(const ErrorTexts& texts, const std::string& name) {
  const std::string& p = texts.parameters;
  for (size_t start = 0; start < p.size();) {
    size_t end = p.find('\n', start);
    if (end == std::string::npos) end = p.size();
    std::string line = p.substr(start, end - start);
    // For the last line this passes the end of the string, which ends the loop.
    start = end + 1;
    // The first "=" splits the line, so a value may contain further ones, as file names can.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    size_t keyEnd = eq;
    while (keyEnd > 0 && line[keyEnd - 1] == ' ') --keyEnd;
    // Spaces before the "=" are already cut from the key, so "FileName = x" and "ErrCode=2" are
    // both found.
    if (line.compare(0, keyEnd, name) != 0 || keyEnd != name.size()) continue;
    size_t value = eq + 1;
    while (value < line.size() && line[value] == ' ') ++value;
    return line.substr(value);
  }
  return "";
}

namespace {

// Ends in a line break, so calls can be chained with +, and Code can follow.
std::string Param(const char* name, const std::string& value) {
  return std::string(name) + " = " + value + "\n";
}

// Has no line break and so must come last; anything added after it would run into the number.
std::string Code(int code) { return "ErrCode=" + std::to_string(code); }

}  // namespace

Error OpenError(const std::string& file, long long offset, int code) {
  return Error({"GrvDatabase.OpenFileErr", "Failed to open the database file!", "",
                Param("FileName", file) + Param("Offset", std::to_string(offset)) + Code(code),
                kAdviceCheckFile});
}

Error ReadError(const std::string& file, unsigned long long offset, unsigned long long count,
                int code) {
  return Error({"GrvDatabase.ReadErr", "Failed to read from the database file!", "",
                Param("FileName", file) + Param("Position", std::to_string(offset)) +
                    Param("RequiredSize", std::to_string(count)) + Code(code),
                kAdviceCheckFile});
}

// The code is 0 because the content is at fault and no system call failed; detail says what is
// wrong.
Error CorruptError(const std::string& file, long long offset, const std::string& detail) {
  return Error({"GrvDatabase.CorruptErr", "The database file is damaged or is no database!", "",
                Param("FileName", file) + Param("Offset", std::to_string(offset)) +
                    Param("Problem", detail) + Code(0),
                kAdviceDamaged});
}

Error InvalidHandleError(unsigned handle) {
  return Error({"GrvDatabase.InvalidHandle", "Invalid database handle!", "",
                Param("Handle", std::to_string(handle)) + Code(0),
                "The database is not open (it may have been closed)."});
}

Error InvalidEntryError(unsigned entry) {
  return Error({"GrvEntry.InvalidEntry", "Invalid entry!", "",
                Param("Entry", std::to_string(entry)) + Code(0),
                "The entry belongs to no open database (it may have been closed)."});
}

// Serves both kinds of entry, with separate ids so that callers can tell them apart. The code is
// always 2 and does not come from a system call.
Error NotFoundError(bool folder, const std::string& path, const std::string& detail) {
  return Error({folder ? "GrvDatabase.FolderNotFound" : "GrvDatabase.FileNotFound",
                folder ? "Folder not found!" : "File not found!", "",
                Param("Path", path) + Param("Problem", detail) + Code(2), ""});
}

Error TargetWriteError(const std::string& target, const std::string& step, int code) {
  return Error({"GrvExport.WriteErr", "Failed to write the export target file!", "",
                Param("Target", target) + Param("Step", step) + Code(code), kAdviceTarget});
}

// The step names the stage that failed; DbWriter passes "create", "write", "write the header" or
// "replace the target". The code must be fetched right after the failing call, before another call
// can change it.
Error DatabaseWriteError(const std::string& file, const std::string& step, int code) {
  return Error({"GrvBuild.WriteErr", "Failed to write the database file!", "",
                Param("FileName", file) + Param("Step", step) + Code(code), kAdviceTarget});
}

// Raised both when a source is added and when it is read for writing, so the same id can come from
// either stage.
Error SourceReadError(const std::string& source, int code) {
  return Error({"GrvBuild.SourceReadErr", "Failed to read a source file!", "",
                Param("FileName", source) + Code(code), kAdviceCheckFile});
}

Error TargetIsSourceError(const std::string& file, const std::string& source) {
  return Error({"GrvBuild.TargetIsSource",
                "The database file would replace a file it is made from!", "",
                Param("FileName", file) + Param("Source", source) + Code(0),
                "Write the database to another file."});
}

Error InvalidArgumentError(const std::string& what) {
  return Error({"GrvEngine.InvalidArgument", "Invalid argument!", "",
                Param("Argument", what) + Code(0), ""});
}

// The advice repeats the rules for names in general, while detail says which one was broken. A
// zero byte in a hint is reported here too, under the name of its entry.
Error BadNameError(const std::string& name, const std::string& detail) {
  return Error({"GrvBuild.BadName", "Invalid entry name!", "",
                Param("Name", name) + Param("Problem", detail) + Code(0),
                "Names must not be empty, \".\" or \"..\", and must not contain backslashes, "
                "slashes or zero bytes; names in one folder must differ in more than letter "
                "case."});
}

}  // namespace grv
