// A stand-in word processor for the tests, never shipped: automation
// objects registered as "Word.Application" that answer late-bound IDispatch
// calls with the seven members the generator uses, write a simple HTML page
// from an RTF file, record every call they receive, and fail on purpose when
// a test asks them to.
//
// Objects: the application ("Visible" get/put, "Documents" get,
// "ActiveDocument" get, "Quit" method), its one documents collection
// ("Open" method, one string, returns a document) and one document per
// "Open" ("SaveAs" method with a path string and a format number, 8 meaning
// HTML; "Close" method with one number). Each is reference counted as COM
// wants; the application owns the collection, the collection holds the
// documents still open (the last one opened is the active document).
//
// The tests steer the server through environment variables, read on every
// call (a server started by COM inherits them from the client that starts
// it):
//   KYX_WORDSERVER_LOG      file the log lines are appended to
//   KYX_WORDSERVER_FAIL     "create" (the class factory refuses), "Open" or
//                           "SaveAs" (that member returns an error)
//   KYX_WORDSERVER_FAIL_IF  only fail "Open" when this text is in its path or
//                           in the file it names, "SaveAs" when it is in the
//                           page path
//
// Log: one line per event, fields separated by tabs. A call is
//   object  member  kind  argument...  result
// with object "Application", "Documents", "Document1" (numbered in the order
// of "Open"), "ClassFactory"; kind the invoke flags as "method", "get",
// "put" joined by "+"; each argument as type:value ("bstr:C:\a.rtf",
// "i4:8", "bool:false"); result "ok" or "error". The process itself logs
// "Server  start  <switch>", "Server  registered" (the class factory, or the
// running object) and "Server  exit".
#pragma once
#include "platform/ui_win32.h"  // <windows.h> without the macros that rename platform calls

#include <oaidl.h>

#include <string>

namespace wordserver {

// {23F83E42-CF75-4C81-AF92-3B1AFE65F7C0}
extern const CLSID kClassId;
extern const char kProgId[];  // "Word.Application"

// The test's switches, as they are now.
struct Switches {
  std::string logFile;
  std::string failAt;
  std::string failIf;
  static Switches Current();
  // True when member is the one to fail and subject (a path, or a path and
  // a file's text) contains failIf (any subject when failIf is empty).
  bool Fails(const char* member, const std::string& subject) const;
};

// Appends the fields, joined by tabs, as one line to the log file (if any).
void Log(const std::string& line);

// The page that "SaveAs" writes with format 8: the document's paragraphs,
// HTML-escaped, one <p> each, in a UTF-8 page that names this server as
// its generator (kGeneratorMark), so tests can tell it from other pages.
std::string HtmlFromRtf(const std::string& rtf);
extern const char kGeneratorMark[];

// Called when the server should end: the application was told to "Quit",
// the last object went away, or a creation was refused while no object
// lived. The process installs one that ends its message loop; the default
// does nothing.
void SetStopHandler(void (*handler)());

// A new application object with one reference, for the caller. visible is
// its "Visible" at start (a server started by the user shows its window).
IDispatch* NewApplication(bool visible);
// The class factory (one reference, for the caller): its CreateInstance
// makes an application, or refuses when the switches say "create".
IClassFactory* NewClassFactory();
// Automation objects that are alive now, in this process.
long LiveObjects();

// The registration of a LocalServer32 under HKEY_CLASSES_ROOT: ProgID ->
// CLSID -> LocalServer32 and ProgID, for the executable at exePath.
// Unregister removes the keys again. (Not the user's "Software\Classes":
// wine's classes root does not show those keys; the tests register in a
// wine prefix of their own, so the machine-wide keys stay theirs.)
bool RegisterServer(const std::string& exePath);
bool UnregisterServer();

}  // namespace wordserver
