/*
 * Turns the engine's error texts into the two halves of a message: what failed, and why.
 * EngineErrorLine finds the first half by error id in kFailures and gets the second from
 * EngineReason, which prefers the system's words to the engine's own. An id without a row falls
 * back to the engine's message. PendingTexts fetches such texts from a loaded library, while
 * LoadFailureWords serves the case where no library could be loaded.
 */
#include "host/error_words.h"

#include <cstdlib>

#include "grvdll/sys.h"

namespace kyxhost {
namespace {

// What failed, by the engine's id, with the parameter that names the file.
struct FailureWords {
  const char* id;
  const char* what;       // followed by the value of `parameter`
  const char* parameter;  // "" when the what needs none
};

// clang-format off
const FailureWords kFailures[] = {
    {"GrvDatabase.OpenFileErr", "cannot open the database ", "FileName"},
    {"GrvDatabase.ReadErr", "cannot read the database ", "FileName"},
    {"GrvDatabase.CorruptErr", "cannot read the database ", "FileName"},
    {"GrvDatabase.FolderNotFound", "cannot read the folder ", "Path"},
    {"GrvDatabase.FileNotFound", "cannot read the file ", "Path"},
    {"GrvBuild.WriteErr", "cannot write the database ", "FileName"},
    {"GrvBuild.TargetIsSource", "cannot write the database ", "FileName"},
    {"GrvBuild.SourceReadErr", "cannot read the source file ", "FileName"},
    {"GrvBuild.BadName", "cannot use the name ", "Name"},
    {"GrvExport.WriteErr", "cannot write the file ", "Target"},
};
// clang-format on

// "Failed to open the database file!" -> "failed to open the database file"
std::string Lowered(std::string message) {
  while (!message.empty() && (message.back() == '!' || message.back() == '.')) message.pop_back();
  // A capital followed by another capital stays, so a message that opens with an acronym such as
  // "RTF" keeps its case.
  if (message.size() > 1 && message[0] >= 'A' && message[0] <= 'Z' &&
      !(message[1] >= 'A' && message[1] <= 'Z'))
    message[0] = static_cast<char>(message[0] - 'A' + 'a');
  return message;
}

}  // namespace

std::string SystemWords(int code) { return grv::sys::DescribeError(code); }

std::string EngineReason(const grv::ErrorTexts& texts) {
  // atoi gives 0 for empty or non-numeric text, which then counts as no system error.
  const int code = std::atoi(grv::ParameterValue(texts, "ErrCode").c_str());
  const bool notFound =
      texts.id == "GrvDatabase.FolderNotFound" || texts.id == "GrvDatabase.FileNotFound";
  // The two not-found ids keep the engine's own reason even when a code came with them.
  if (code != 0 && !notFound) return SystemWords(code);
  std::string reason = Lowered(texts.message);
  if (texts.id == "GrvBuild.TargetIsSource")
    return "it would replace " + grv::ParameterValue(texts, "Source") + ", a file it is made from";
  if (texts.id == "GrvDatabase.CorruptErr") reason = "the file is damaged or is no database";
  const std::string problem = grv::ParameterValue(texts, "Problem");
  if (!problem.empty()) reason += " (" + problem + ")";
  // With neither a message nor a problem the id is returned, so the part after the colon is not
  // blank.
  return reason.empty() ? texts.id : reason;
}

std::string EngineErrorLine(const grv::ErrorTexts& texts) {
  for (const FailureWords& f : kFailures) {
    if (texts.id != f.id) continue;
    return f.what + grv::ParameterValue(texts, f.parameter) + ": " + EngineReason(texts);
  }
  return Lowered(texts.message) + ": " + EngineReason(texts);
}

std::string LoadFailureWords(const std::string& path, const std::string& error) {
  const std::string prefix = path + ": ";
  // For "/a.so" and "/a.so: wrong ELF class" this leaves "wrong ELF class"; an error without that
  // prefix, or shorter than it, comes back unchanged.
  return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

grv::ErrorTexts PendingTexts(const grv::EngineLibrary& engine) {
  const grv::EngineFunctions& fn = engine.fn();
  // The first byte of the message alone decides whether an error is pending.
  if (!fn._error_getmsg || fn._error_getmsg()[0] == 0) return {};
  return {fn._error_getid(), fn._error_getmsg(), fn._error_getwhere(), fn._error_getparameters(),
          fn._error_getcomments()};
}

}  // namespace kyxhost
