/*
 * Plays the host's side of a session without a window: it answers message boxes and dialogs, draws
 * progress on stderr and writes a log with one JSON object per line. Open comes first, as log
 * lines are dropped while there is no log file. Answers come from the terminal, the scripted list
 * or the first button, and what was cancelled or last shown is remembered for StopReason. The
 * progress bar leaves its line unfinished, so messages shown by the session end that line first.
 */
#include "host/host_session.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/json.h"
#include "textops/ascii.h"

// Matched against the whole text of a box. If one character differed, the box would be handled as
// an ordinary one and would use up a scripted answer.
const char* const kOpenInBrowserQuestion =
    "Successfully generated the Webloom. Do you wish to test it within your default web "
    "browser?";

const char* const kShownDialogFields[4] = {"TargetFolder", "Range", "SplitFrame",
                                           "ConvertRTF2HTML"};

namespace {

// The log's string literals.
std::string Quoted(const std::string& text) { return kyxhost::json::Quote(text, true); }

struct ButtonSet {
  unsigned style;        // low four bits of the message box flags
  const char* words[3];  // answers the box accepts, first button first
};

// clang-format off
const ButtonSet kButtonSets[] = {
    {0x0, {"ok", nullptr, nullptr}},
    {0x1, {"ok", "cancel", nullptr}},
    {0x3, {"yes", "no", "cancel"}},
    {0x4, {"yes", "no", nullptr}},
};
// clang-format on

struct AnswerId {
  const char* word;
  int id;
};
// Pairs the words used in scripts, prompts and the log with the number MessageBox returns to its
// caller.
const AnswerId kAnswerIds[] = {{"ok", 1}, {"cancel", 2}, {"yes", 6}, {"no", 7}};

const ButtonSet& ButtonsOf(unsigned flags) {
  for (const ButtonSet& set : kButtonSets)
    if (set.style == (flags & 0xF)) return set;
  // Styles outside the table get a lone OK button. The higher bits do not matter: 0x24 is looked
  // up as 0x4 and gives yes and no.
  return kButtonSets[0];
}

bool Accepts(const ButtonSet& set, const std::string& word) {
  for (const char* w : set.words)
    if (w && word == w) return true;
  return false;
}

int IdOf(const std::string& word) {
  for (const AnswerId& a : kAnswerIds)
    if (word == a.word) return a.id;
  // No button has the number 0, so ParseAnswerList can use it to detect unknown words.
  return 0;
}

// "Yes (Enter), No, Cancel"
std::string ButtonPrompt(const ButtonSet& set) {
  std::string prompt;
  for (const char* w : set.words) {
    if (!w) continue;
    std::string shown = w;
    shown[0] = textops::AsciiUpper(shown[0]);
    // Both tests see the prompt as it was before this button, so the first one gets the Enter mark
    // and no comma.
    prompt += (prompt.empty() ? "" : ", ") + shown + (prompt.empty() ? " (Enter)" : "");
  }
  return prompt;
}

}  // namespace

// Accepts a button's word, its first letter or its position, in either case of letters. For yes,
// no and cancel, the inputs "No", "n" and "2" all give "no", and an empty line takes the first
// button. The word is left alone when nothing matches.
bool ParseBoxAnswer(const std::string& line, unsigned flags, std::string* word) {
  const ButtonSet& set = ButtonsOf(flags);
  std::string typed = textops::AsciiLowered(line);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\r')) typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  int number = 0;
  for (const char* w : set.words) {
    if (!w) continue;
    ++number;
    if ((typed.empty() && number == 1) || typed == w || typed == std::string(1, w[0]) ||
        typed == std::to_string(number)) {
      *word = w;
      return true;
    }
  }
  return false;
}

// Empty entries are skipped, so "Yes,,no" gives yes and no. Blanks are not trimmed, and at the
// first unknown word the list stops with the answers before it already stored.
bool ParseAnswerList(const std::string& text, std::vector<std::string>* answers, std::string* bad) {
  answers->clear();
  std::stringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) {
    word = textops::AsciiLowered(word);
    if (word.empty()) continue;
    if (!IdOf(word)) {
      *bad = word;
      return false;
    }
    answers->push_back(word);
  }
  return true;
}

bool LoadTranslations(const std::string& path, std::map<std::string, std::string>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first equals sign divides the line, so the value may contain more of them. Lines without
    // one, or with no name before it, are skipped.
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string value;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      // A backslash followed by n becomes a line break, and other backslashes stay. The line
      // K=a\nb=c gives K the value "a", a break and "b=c". A name that comes again replaces the
      // earlier value.
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
        value += '\n';
        ++i;
      } else {
        value += line[i];
      }
    }
    (*out)[line.substr(0, eq)] = value;
  }
  return true;
}

HostSession::HostSession(HostSessionOptions options) : FOptions(std::move(options)) {}

HostSession::~HostSession() {
  EndProgressLine();
  if (FLog) fclose(FLog);
}

bool HostSession::Open(std::string* error) {
  // Without a log path the session runs unlogged, which is no error.
  if (FOptions.logPath.empty()) return true;
  FLog = fopen(FOptions.logPath.c_str(), "wb");
  if (!FLog) {
    *error = "cannot create the log file " + FOptions.logPath + ": " + strerror(errno);
    return false;
  }
  return true;
}

void HostSession::LogLine(const std::string& json) {
  if (!FLog) return;
  fputs(json.c_str(), FLog);
  fputc('\n', FLog);
  // Flushed line by line, so the log is up to date even if the process ends abruptly.
  fflush(FLog);
}

std::string HostSession::ChooseAnswer(const std::string& text, unsigned flags) {
  const ButtonSet& buttons = ButtonsOf(flags);
  // Settled by the option before the scripted answers are looked at, so this question does not
  // shift the script for later boxes.
  if (text == kOpenInBrowserQuestion && Accepts(buttons, "yes"))
    return FOptions.openInBrowser ? "yes" : "no";
  if (FNextAnswer < FOptions.answers.size()) {
    // The answer is used up even when it does not fit, and the first button is pressed instead.
    std::string word = FOptions.answers[FNextAnswer++];
    if (Accepts(buttons, word)) return word;
    fprintf(stderr, "kyx: scripted answer '%s' does not fit this message box; pressing '%s'\n",
            word.c_str(), buttons.words[0]);
  }
  return buttons.words[0];
}

int HostSession::MessageBox(const std::string& caption, const std::string& text, unsigned flags) {
  EndProgressLine();
  std::string answer;
  const bool closing = text == kOpenInBrowserQuestion;
  if (FOptions.askBoxes) {
    fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // When the input has ended, the box is answered as in an unattended run.
    if (!AskAtTerminal(flags, &answer)) answer = ChooseAnswer(text, flags);
    // Remembered so that ShellOpen agrees even if the option to open the browser is off.
    if (closing && answer == "yes") FUserChoseOpen = true;
    fprintf(stderr, "  -> %s\n", answer.c_str());
  } else {
    answer = ChooseAnswer(text, flags);
    const bool isError = (flags & 0xF0) == 0x10;
    // Verbose shows the box in any case, and quiet leaves just the errors. Otherwise the closing
    // question is held back, since the option has already answered it.
    const bool shown = FOptions.verbose || (FOptions.quiet ? isError : !closing);
    if (shown) fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // The answer to a box with a single button tells nothing new, so it is printed in verbose mode
    // alone.
    if (shown && (FOptions.verbose || (!FOptions.quiet && ButtonsOf(flags).words[1])))
      fprintf(stderr, "  -> %s\n", answer.c_str());
  }
  // The closing question is left out, as it does not tell why a run stopped.
  if (!closing) FLastBoxText = text;
  if (!closing && answer == "cancel") FCancelledBoxText = text;
  ++FBoxes;
  LogLine("{\"caption\":" + Quoted(caption) + ",\"text\":" + Quoted(text) +
          ",\"flags\":" + std::to_string(flags) + ",\"answer\":" + Quoted(answer) + "}");
  return IdOf(answer);
}

bool HostSession::AskAtTerminal(unsigned flags, std::string* answer) {
  std::istream& in = FOptions.input ? *FOptions.input : std::cin;
  const std::string prompt = ButtonPrompt(ButtonsOf(flags));
  std::string line;
  // Asks again until the line fits a button. False means that the input ended, and the caller must
  // then choose an answer.
  for (;;) {
    fprintf(stderr, "  %s? ", prompt.c_str());
    fflush(stderr);
    if (!std::getline(in, line)) {
      fprintf(stderr, "\n");
      return false;
    }
    if (ParseBoxAnswer(line, flags, answer)) return true;
  }
}

// The fields are shown and logged but not altered, and the answer is fixed in the options.
bool HostSession::AnswerDialog(const std::string& caption, const std::vector<ShownField>& fields) {
  EndProgressLine();
  std::string shown;
  for (const ShownField& f : fields) shown += "\n  " + f.name + ": " + f.value;
  if (FOptions.verbose)
    fprintf(stderr, "[%s]%s\n  -> %s\n", caption.c_str(), shown.c_str(),
            FOptions.dialogOk ? "ok" : "cancel");
  LogDialog(caption, fields, FOptions.dialogOk);
  return FOptions.dialogOk;
}

void HostSession::LogDialog(const std::string& caption, const std::vector<ShownField>& fields,
                            bool ok) {
  if (!ok) FDialogCancelled = true;
  if (ok) FDialogConfirmed = true;
  std::string logged;
  for (const ShownField& f : fields)
    logged += std::string(logged.empty() ? "" : ",") + Quoted(f.name) + ":" + Quoted(f.value);
  LogLine("{\"dialog\":{\"caption\":" + Quoted(caption) + ",\"fields\":{" + logged +
          "},\"answer\":" + Quoted(ok ? "ok" : "cancel") + "}}");
}

void HostSession::LogResult(int32_t returned, const std::string& resultText) {
  LogLine("{\"result\":{\"returned\":" + std::to_string(returned) +
          ",\"text\":" + Quoted(resultText) + "}}");
}

namespace {

// A box's text on one line: its paragraphs joined by ": ", its lines by " ".
std::string OneLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      size_t run = i;
      while (run < text.size() && (text[run] == '\n' || text[run] == '\r')) ++run;
      // Tells a blank line from a simple break, with or without carriage returns.
      // "A\r\n\r\nB\r\nC" becomes "A: B C", and breaks at the start or end of the text add
      // nothing.
      const bool paragraph = text.find("\n\n", i) == i || text.find("\n\r\n", i) == i;
      if (run < text.size() && !line.empty()) line += paragraph ? ": " : " ";
      // Steps back by one because the loop moves on again.
      i = run - 1;
      continue;
    }
    line += text[i];
  }
  return line;
}

}  // namespace

// A cancelled dialog goes before a cancelled box, and that before the last box shown. The text is
// empty when none of them happened.
std::string HostSession::StopReason() const {
  if (FDialogCancelled)
    return FInputEnded ? "the input ended before the options dialog was closed"
                       : "Cancel pressed in the options dialog";
  if (!FCancelledBoxText.empty())
    return "Cancel pressed at the message \"" + OneLine(FCancelledBoxText) + "\"";
  return OneLine(FLastBoxText);
}

void HostSession::EndProgressLine() {
  if (!FBarShown) return;
  fputc('\n', stderr);
  FBarShown = false;
}

void HostSession::DrawProgress() {
  if (!FOptions.progressBar) return;
  const int width = 30;
  // A range of zero steps counts as one to avoid dividing by zero, and steps beyond the range are
  // capped. With 64 of 128 steps done, 15 of the 30 places are filled and 50% is shown.
  uint64_t total = FRangeSteps ? FRangeSteps : 1;
  uint64_t done = FStepsDone > total ? total : FStepsDone;
  int filled = int(done * width / total);
  fprintf(stderr, "\r%-16s [%.*s%*s] %3d%%", FRangeText.c_str(), filled,
          "##############################", width - filled, "", int(done * 100 / total));
  FBarShown = true;
}

intptr_t HostSession::WindowMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message == kKyxWmProgressRange) {
    // Zero in both parameters ends the range, while zero steps with a text still starts one.
    if (wParam == 0 && lParam == 0) {
      LogLine("{\"range\":{\"steps\":0,\"text\":\"\"}}");
      EndProgressLine();
      return 1;
    }
    FRangeSteps = wParam;
    FStepsDone = 0;
    // Copied, as DrawProgress needs the text again after this message has returned.
    FRangeText = lParam ? reinterpret_cast<const char*>(lParam) : "";
    LogLine("{\"range\":{\"steps\":" + std::to_string(wParam) + ",\"text\":" + Quoted(FRangeText) +
            "}}");
    if (FOptions.progressBar && !FOptions.quiet) {
      if (FBarShown) fputc('\n', stderr);
      DrawProgress();
    } else if (!FOptions.quiet) {
      fprintf(stderr, "%s (%llu steps)\n", FRangeText.c_str(), (unsigned long long)wParam);
    }
    return 1;
  }
  if (message == kKyxWmProgressControl) {
    // Negative steps are logged as they came but do not move the bar back.
    FStepsDone += uint64_t(lParam > 0 ? lParam : 0);
    LogLine("{\"step\":" + std::to_string(lParam) + "}");
    if (FOptions.progressBar && !FOptions.quiet &&
        (FStepsDone % 64 == 0 || FStepsDone == FRangeSteps))
      DrawProgress();
    return 1;
  }
  if (message == kKyxWmLocaleMsg) {
    const char* id = reinterpret_cast<const char*>(wParam);
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!id || !buffer) return 0;
    auto it = FOptions.translations.find(id);
    // Returning 0 leaves the buffer untouched, so the caller can tell that there is no
    // translation.
    if (it == FOptions.translations.end()) return 0;
    // The add-on's buffer holds 2048 characters and a terminator.
    size_t n = it->second.size() < 2048 ? it->second.size() : 2048;
    memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    return 1;
  }
  return 0;
}

// Shift, Ctrl and Alt come from the options instead of a keyboard, and other keys count as up.
bool HostSession::KeyDown(int virtualKey) const {
  switch (virtualKey) {
    case 0x10: return FOptions.shiftDown;
    case 0x11: return FOptions.ctrlDown;
    case 0x12: return FOptions.altDown;
  }
  return false;
}

std::string HostSession::BrowseForFolder(const std::string& title, const std::string& initial) {
  LogLine("{\"browse\":{\"title\":" + Quoted(title) + ",\"initial\":" + Quoted(initial) +
          ",\"answer\":" + Quoted(FOptions.browseAnswer) + "}}");
  return FOptions.browseAnswer;
}

bool HostSession::ShellOpen(const std::string& file) {
  LogLine("{\"open\":" + Quoted(file) + "}");
  // Nothing is launched here. The result only tells whether opening was wanted, by the option or
  // by the user's answer to the closing question.
  return FOptions.openInBrowser || FUserChoseOpen;
}
