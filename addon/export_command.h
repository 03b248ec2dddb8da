// The export command: the body of _tsq_addon_kyx2webloom. It takes the
// host's parameter block and result buffer, checks its preconditions one by
// one, binds the storage engine, checks the selected item and the database
// lock, opens the template pack appended to the add-on's own file, shows the
// options dialog and, on OK, runs the generation driver under a wait cursor.
//
// Ownership: the command makes a new engine binding the process-wide current
// one and leaves it current when it returns (the next command destroys it);
// it never frees the engine module. The template pack handle it opens is
// current only while the command runs and is closed before it returns. The
// options dialog lives only while it is shown. Everything the command holds
// is released in reverse order of creation, also when an error passes.
//
// Results: 0 after a generation run that returned, -1 after every early
// stop; the result text is written before anything else is examined.
// Nothing raised inside leaves the command: failures before the generation
// run show the error's own text (error icon), a pack that cannot be read
// shows kPackReadFailedMessage with the reason, a template read that the
// user cancelled shows nothing more, and any failure of the generation run
// shows "Problems creating Webloom!".
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"

// The lowest host version that passes the version gate, one byte each for
// major, minor, sub-minor and a low byte (shown to the user as 4.80).
constexpr uint32_t kLowestHostVersion = 0x04080000u;
constexpr const char* kHigherVersionPromptId = "Prompt.HigherVerRequired";
extern const char* const kHigherVersionPrompt;  // "... to Ver%d.%d%d or higher."
extern const char* const kNoDatabaseMessage;
extern const char* const kNoItemSelectedMessage;
extern const char* const kEngineBindingFailedMessage;
extern const char* const kLockedDatabaseMessage;
extern const char* const kPackNotOpenedMessage;  // followed by the pack name and "'"
extern const char* const kNoTargetFolderMessage;
extern const char* const kGenerationFailedMessage;
// Followed by the add-on file's path, "': " and the error's message.
extern const char* const kPackReadFailedMessage;
// The style sheet template whose path the options dialog gets.
constexpr const char* kStyleTemplateName = "kyx2web_htmlstyle.html";

class TGRV_DllWrapper;

// What a caller in the add-on's own process may add to one command run. The
// benchmark and the scaling test run the command itself, as a host calls
// it, and count the engine calls of the export through the binding.
struct TExportCommandHooks {
  // Given the binding the command has just made, before the command uses
  // it; it may replace the binding's functions by wrappers of them.
  std::function<void(TGRV_DllWrapper& binding)> bound;
};

// The command. The exports call it without hooks.
int RunExportCommand(const char* params, char* result, const TExportCommandHooks& hooks = {});

// The upgrade prompt: format (the host's translation of the prompt, or the
// default text) with the three version bytes of kLowestHostVersion (4, 8,
// 0). A translation is outside text used as a format, so it is never handed
// to printf: only "%d" conversions (at most three) and "%%" are taken; a
// format with any other conversion, a fourth "%d" or a lone "%" at the end
// gives the default prompt instead.
std::string FormatHigherVersionPrompt(const std::string& format);

// Holds one object and destroys it when released. The export command keeps
// the binding that was current when it started in one, so that the binding
// is destroyed at the end of the next command.
template <class T>
class TAutoObjPtr;
template <class T>
class TAutoObjPtr<T*> {
 public:
  explicit TAutoObjPtr(T* object = nullptr) : FObject(object) {}
  ~TAutoObjPtr() { delete FObject; }
  TAutoObjPtr(const TAutoObjPtr&) = delete;
  TAutoObjPtr& operator=(const TAutoObjPtr&) = delete;
  T* Get() const { return FObject; }

 private:
  T* FObject;
};

// The system's wait cursor while it lives; the previous cursor comes back
// when it goes.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  uintptr_t FPrevious;
};
