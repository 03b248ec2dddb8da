/*
 * Runs an add-on's form as a dialogue of lines. RunTerminalFormOn checks the callbacks and hands
 * over to TTerminalForm, whose Run shows the form, reads a number and lets Change act on that
 * field until a button or the end of the input closes it. Values are not cached: they are read
 * through get_text when needed and written through set_text, so what the add-on changes in an
 * event appears at the next showing. EditInEditor supplies the memo editing, by way of a temporary
 * file and a child process.
 */
#include "host/form_terminal.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// The caption as the dialog shows it: without the accelerator marks ("&&"
// is a plain "&") and without the blanks that pad a group's frame.
std::string Shown(const char* caption) {
  std::string out;
  for (const char* p = caption ? caption : ""; *p; ++p) {
    if (*p == '&') {
      // A lone mark is dropped, while of a double one the second is kept: "&Current" gives
      // "Current" and "A && B" gives "A & B".
      if (p[1] != '&') continue;
      ++p;
    }
    out += *p;
  }
  size_t first = out.find_first_not_of(' ');
  // A caption of nothing but blanks must leave here, as substr would throw on npos.
  if (first == std::string::npos) return std::string();
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Asks twice: first without a buffer for the length, then with room for the text and its
// terminator. A length of zero or below, as for a field without a value, gives an empty string.
std::string Value(const KyxForm* form, const char* name) {
  int length = form->get_text(form->context, name, nullptr, 0);
  if (length <= 0) return std::string();
  std::vector<char> text(length + 1);
  form->get_text(form->context, name, text.data(), length + 1);
  return std::string(text.data(), length);
}

std::string WithoutCr(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

int LineCount(const std::string& text) {
  if (text.empty()) return 0;
  int lines = 1;
  // The last character is left out, so a closing line break starts no further line: both "a\nb"
  // and "a\nb\n" count as 2.
  for (size_t i = 0; i + 1 < text.size(); ++i) lines += text[i] == '\n';
  return lines;
}

// Keeps references to the form, the streams and the editor, so these must outlive the object. The
// form's fields are addressed by index, and the user's numbers are positions in FNumbered plus
// one.
class TTerminalForm {
 public:
  TTerminalForm(const KyxForm* form, std::istream& in, std::ostream& out, const TextEditor& editor)
      : FForm(form), FIn(in), FOut(out), FEditor(editor) {
    for (int i = 0; i < form->field_count; ++i)
      if (form->fields[i].kind != KYX_FORM_LABEL) FNumbered.push_back(i);
  }

  // Returns 1 for OK and 2 for Cancel. After a change the whole form is shown again, because an
  // event may have altered other fields too.
  int Run() {
    Show();
    std::string line;
    while (Ask("Number to change (Enter shows the form again): ", &line)) {
      if (line.empty()) {
        Show();
        continue;
      }
      // The dialog's hidden shortcut key.
      if (line == "F12" || line == "f12") {
        Fire("F12");
        continue;
      }
      int number = std::atoi(line.c_str());
      // Comparing with the number written back refuses what atoi lets through: "1x" and "01" both
      // read as 1 but differ from "1".
      if (number < 1 || number > static_cast<int>(FNumbered.size()) ||
          std::to_string(number) != line) {
        FOut << "Choose a number from 1 to " << FNumbered.size() << ".\n";
        continue;
      }
      int result = Change(FForm->fields[FNumbered[number - 1]]);
      if (result) return result;
      Show();
    }
    FOut << "\n";
    return 2;  // the input ended: Cancel
  }

 private:
  bool Ask(const char* prompt, std::string* line) {
    FOut << prompt << std::flush;
    if (!std::getline(FIn, *line)) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }

  void Fire(const char* event) { FForm->fire(FForm->context, event); }

  void Show() {
    FOut << "\n" << Shown(FForm->caption) << "\n";
    std::string page = "\x01";
    for (int i = 0; i < FForm->field_count; ++i) {
      const KyxFormField& f = FForm->fields[i];
      std::string fieldPage = f.page ? f.page : "";
      // A heading is printed where the page changes from one field to the next, so fields of one
      // page must stand together. Fields without a page follow with no heading.
      if (fieldPage != page && !fieldPage.empty()) FOut << Shown(f.page) << "\n";
      page = fieldPage;
      FOut << (f.kind == KYX_FORM_LABEL ? std::string("      ") : Number(i)) << Line(f) << "\n";
    }
  }

  // Turns a field's index back into the user's number, right-aligned to four places and followed
  // by two blanks. That makes the six columns a label fills with blanks.
  std::string Number(int field) const {
    for (size_t n = 0; n < FNumbered.size(); ++n) {
      if (FNumbered[n] != field) continue;
      std::string number = std::to_string(n + 1);
      return std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  ";
    }
    return std::string();
  }

  std::string Line(const KyxFormField& f) {
    std::string value = Value(FForm, f.name);
    switch (f.kind) {
      case KYX_FORM_TEXT: return Shown(f.caption) + ": " + (value.empty() ? "(empty)" : value);
      case KYX_FORM_CHOICE: {
        std::string line = Shown(f.caption) + ":";
        // The value of a choice is the item's index from 0 as text. An empty value reads as 0 and
        // so marks the first item.
        int selected = std::atoi(value.c_str());
        for (int k = 0; k < f.item_count; ++k)
          line += std::string(k == selected ? "  (*) " : "  ( ) ") + Shown(f.items[k]);
        return line;
      }
      case KYX_FORM_CHECK: return std::string(value == "1" ? "[x] " : "[ ] ") + Shown(f.caption);
      case KYX_FORM_MEMO: {
        int lines = LineCount(WithoutCr(value));
        return Shown(f.caption) + " " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
      }
      // A label's text is its value, as its caption may be empty.
      case KYX_FORM_LABEL: return Shown(value.c_str());
      default: return Shown(f.caption);
    }
  }

  // Acts on the field; 1 or 2 when the form closes.
  int Change(const KyxFormField& f) {
    std::string line;
    switch (f.kind) {
      case KYX_FORM_TEXT:
        if (!Ask("New text (Enter keeps it, a single \"-\" empties it): ", &line)) return 2;
        if (line.empty()) return 0;
        FForm->set_text(FForm->context, f.name, line == "-" ? "" : line.c_str());
        // The dialog checks the folder when the field loses the focus.
        Fire("TargetFolderExit");
        return 0;
      case KYX_FORM_CHOICE: {
        std::string prompt = "Item number (1-" + std::to_string(f.item_count) + "): ";
        if (!Ask(prompt.c_str(), &line)) return 2;
        int item = std::atoi(line.c_str());
        if (item < 1 || item > f.item_count || std::to_string(item) != line) {
          FOut << "No such item.\n";
          return 0;
        }
        // The user counts from 1 and the form from 0, so item 2 is stored as "1".
        FForm->set_text(FForm->context, f.name, std::to_string(item - 1).c_str());
        return 0;
      }
      case KYX_FORM_CHECK:
        FForm->set_text(FForm->context, f.name, Value(FForm, f.name) == "1" ? "0" : "1");
        return 0;
      case KYX_FORM_MEMO: {
        std::string before = WithoutCr(Value(FForm, f.name));
        std::string text = before;
        if (!FEditor(&text)) {
          FOut << "Set EDITOR to edit the style sheet; it stays as it is.\n";
          return 0;
        }
        // Both sides have lost their carriage returns, so a memo with CR LF breaks that was not
        // edited is not written back. An edited one goes back with LF alone.
        if (text != before) FForm->set_text(FForm->context, f.name, text.c_str());
        return 0;
      }
      default:
        // Cancel closes without an event. OK fires its event first and then closes, and other
        // buttons fire and leave the form open.
        if (std::string(f.name) == "Cancel") return 2;
        Fire(f.name);
        return std::string(f.name) == "OK" ? 1 : 0;
    }
  }

  const KyxForm* FForm;
  std::istream& FIn;
  std::ostream& FOut;
  const TextEditor& FEditor;
  std::vector<int> FNumbered;  // the fields with a number, in order
};

// A temporary file removed when the scope ends.
class TEditFile {
 public:
  TEditFile() {
    const char* tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kyx-style-XXXXXX.css";
    std::vector<char> path(name.begin(), name.end());
    path.push_back(0);
    // The 4 is the length of ".css", which must follow the six X's directly. The call writes the
    // chosen name into the buffer, hence the writable copy with its own terminator.
    int fd = mkstemps(path.data(), 4);
    if (fd >= 0) {
      close(fd);
      // An empty path marks failure, and the destructor then removes nothing.
      FPath = path.data();
    }
  }
  ~TEditFile() {
    if (!FPath.empty()) unlink(FPath.c_str());
  }
  TEditFile(const TEditFile&) = delete;
  TEditFile& operator=(const TEditFile&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace

int RunTerminalFormOn(const KyxForm* form, std::istream& in, std::ostream& out,
                      const TextEditor& editor) {
  // A form that lacks a callback cannot be run and counts as cancelled.
  if (!form || !form->get_text || !form->set_text || !form->fire) return 2;
  return TTerminalForm(form, in, out, editor).Run();
}

int RunTerminalForm(uintptr_t, const KyxForm* form) {
  return RunTerminalFormOn(form, std::cin, std::cout, &EditInEditor);
}

bool EditInEditor(std::string* text) {
  const char* editor = getenv("EDITOR");
  if (!editor || !*editor) return false;
  TEditFile file;
  if (file.Path().empty()) return false;
  {
    // The inner scope closes the stream, so the text is in the file before the editor starts.
    std::ofstream write(file.Path(), std::ios::binary);
    write << *text;
    if (!write) return false;
  }
  // Through the shell, as EDITOR may carry arguments ("emacs -nw").
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The unquoted $EDITOR is split into words by the shell, while the quoted $1 keeps a path with
    // blanks whole. The second "sh" only fills $0.
    execl("/bin/sh", "sh", "-c", "$EDITOR \"$1\"", "sh", file.Path().c_str(),
          static_cast<char*>(nullptr));
    // Reached when the shell cannot be started. _exit leaves the stream buffers copied from the
    // parent unflushed, so pending output is not written twice, and the parent sees 127 as a
    // failure.
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  // Opened anew by name, as an editor may replace the file instead of writing into it.
  std::ifstream read(file.Path(), std::ios::binary);
  std::ostringstream edited;
  edited << read.rdbuf();
  *text = edited.str();
  return true;
}
