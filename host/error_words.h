// The words of kyx's one error style, "kyx: <what failed>: <why>": the
// system's words for an error code, and the engine's failure reports (five
// texts each, grvdll/engine_error.h) turned into what failed (with the file)
// and why (the system's words where the engine saw a system error, else the
// engine's own reason). Commands build their CommandError messages from
// these; main.cc puts "kyx: " in front.
#pragma once
#include <string>

#include "grvdll/engine_error.h"
#include "grvdll/engine_library.h"

namespace kyxhost {

// "No such file or directory" for 2 on Linux; the system's text on Windows.
std::string SystemWords(int code);

// Why the engine failed: the system's words for a system error (ErrCode not
// 0), else its message in lower case with the problem it names, e.g.
// "the file is damaged or is no database (the file ends before the
// database header)".
std::string EngineReason(const grv::ErrorTexts& texts);

// What failed and why, for a failure thrown by the engine's writer or
// reader itself: "cannot write the database FILE: No such file or
// directory".
std::string EngineErrorLine(const grv::ErrorTexts& texts);

// Why the system could not load the library at path: its words without the
// path in front that the Linux loader puts there.
std::string LoadFailureWords(const std::string& path, const std::string& error);

// The pending error of a loaded engine library; empty texts when none.
grv::ErrorTexts PendingTexts(const grv::EngineLibrary& engine);

}  // namespace kyxhost
