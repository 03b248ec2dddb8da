// The host stand-in's side of one export: what the host answers when the
// add-on talks to it. The add-on sends progress and translated-text messages
// to the host's main window and shows message boxes; a user at a real host
// sees them and clicks. kyx plays that user from a script: message boxes are
// answered in order from a list of answers (the box's first button once the
// list is used up; the final "open it in the browser?" question is answered
// No unless opening was asked for), the options dialog is closed with OK or
// Cancel once its fields show the stored settings (unless the user fills it
// in himself), the translated-text message is answered from an optional
// translation file, and everything that happened is written, one JSON
// object per line, to an optional log. In interactive use on a terminal
// (askBoxes) the user answers the message boxes himself, as at a real host.
//
// The session is the platform-neutral part; host_window_*.cc connect it to
// the window system of each target (a registered window procedure on Linux,
// a real hidden window and window hooks on Windows).
#pragma once
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// The message numbers kyx gives the add-on in the parameter block.
constexpr unsigned kKyxWmProgressRange = 0x0400 + 0x101;
constexpr unsigned kKyxWmProgressControl = 0x0400 + 0x102;
constexpr unsigned kKyxWmLocaleMsg = 0x0400 + 0x103;

struct HostSessionOptions {
  std::vector<std::string> answers;                 // each "ok", "cancel", "yes" or "no"
  bool openInBrowser = false;                       // answer the final question Yes
  std::string logPath;                              // empty: no log
  std::map<std::string, std::string> translations;  // message id -> text
  bool ctrlDown = false;
  bool altDown = false;
  bool shiftDown = false;
  std::string browseAnswer;  // what the folder picker returns; empty: cancelled
  bool progressBar = false;  // draw a bar (standard error is a terminal)
  bool dialogOk = true;      // how the options dialog is closed
  bool interactive = false;  // the user fills in the options dialog himself
  // The user answers every message box at the terminal (interactive use on
  // a terminal, no scripted answers): the box's buttons as choices, Enter
  // for the first; when the input ends, the box gets the scripted answer.
  bool askBoxes = false;
  std::istream* input = nullptr;  // where the answers are read; null: standard input
  // What is printed on standard error: by default the progress and the
  // message boxes but the closing question, with the answer where the box
  // has more than one button; verbose also the dialog's fields and every
  // box with its answer; quiet only the boxes that show an error.
  bool verbose = false;
  bool quiet = false;
};

// The fields of the options dialog that the host reads before it answers
// the dialog, by the names the dialog's form gives them, in the dialog's
// order: the folder's text, the selected item of the two radio groups
// ("0", "1") and the check box ("1" ticked, "0").
extern const char* const kShownDialogFields[4];
struct ShownField {
  std::string name;
  std::string value;
};

// Parses "ok,cancel,yes,no"; false (with the bad word) on anything else.
bool ParseAnswerList(const std::string& text, std::vector<std::string>* answers, std::string* bad);
// A line the user typed at a message box with these flags: empty for the
// first button, a button's word or its first letter (any letter case), or
// its number from 1. False, with word untouched, for anything else.
bool ParseBoxAnswer(const std::string& line, unsigned flags, std::string* word);

// Reads "id=text" lines (CR LF or LF; "#" comments; "\n" in a text is a line
// break). False when the file cannot be read.
bool LoadTranslations(const std::string& path, std::map<std::string, std::string>* out);

class HostSession {
 public:
  explicit HostSession(HostSessionOptions options);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // False when the log file cannot be created.
  bool Open(std::string* error);

  // A message box the add-on shows: printed on standard error, logged, and
  // answered. Returns the Windows button id (1 OK, 2 Cancel, 6 Yes, 7 No).
  int MessageBox(const std::string& caption, const std::string& text, unsigned flags);
  // The options dialog as it shows before the host answers it: printed on
  // standard error, logged with the answer, which is returned (true: OK).
  bool AnswerDialog(const std::string& caption, const std::vector<ShownField>& fields);
  // The options dialog as the user closed it himself: logged only.
  void LogDialog(const std::string& caption, const std::vector<ShownField>& fields, bool ok);
  bool Interactive() const { return FOptions.interactive; }
  // What the add-on's command returned, and its result text; logged last.
  void LogResult(int32_t returned, const std::string& resultText);
  // A message sent to the host's main window. Returns the host's result.
  intptr_t WindowMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
  bool KeyDown(int virtualKey) const;
  std::string BrowseForFolder(const std::string& title, const std::string& initial);
  // A document the add-on asks the shell to open; logged, and opened for
  // real only when openInBrowser is set or the user answered the browser
  // question Yes at the terminal.
  bool ShellOpen(const std::string& file);

  // The options dialog closed itself: the user at the terminal ran out of
  // input before closing it.
  void NoteInputEnded() { FInputEnded = true; }
  // The user himself (--interactive) closed the options dialog with OK.
  bool UserConfirmedDialog() const { return FDialogConfirmed && FOptions.interactive; }

  // What stopped an export that the add-on gave up, as a user would say it:
  // Cancel pressed in the dialog or at a message box, the input ended, or
  // the last message box the add-on showed (on one line). Empty when the
  // session saw none of these.
  std::string StopReason() const;

  // What the session saw, for the exit summary.
  int MessageBoxCount() const { return FBoxes; }
  const std::string& LastProgressText() const { return FRangeText; }

  // The answer word a box gets, without showing it (tests).
  std::string ChooseAnswer(const std::string& text, unsigned flags);

 private:
  void LogLine(const std::string& json);
  // The user's answer at the terminal; false when the input ended.
  bool AskAtTerminal(unsigned flags, std::string* answer);
  void DrawProgress();
  // Ends a progress bar's line before other text goes to standard error.
  void EndProgressLine();

  HostSessionOptions FOptions;
  size_t FNextAnswer = 0;
  FILE* FLog = nullptr;
  int FBoxes = 0;
  uint64_t FRangeSteps = 0;
  uint64_t FStepsDone = 0;
  std::string FRangeText;
  bool FBarShown = false;
  bool FUserChoseOpen = false;
  bool FDialogCancelled = false;
  bool FDialogConfirmed = false;
  bool FInputEnded = false;
  std::string FLastBoxText;  // but the closing question
  std::string FCancelledBoxText;
};

// The text of the add-on's last question, answered No unless --open.
extern const char* const kOpenInBrowserQuestion;
