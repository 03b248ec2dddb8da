/*
 * These tests check how a host session answers message boxes, from a script or from typed input,
 * and how it logs what happens. They drive HostSession directly, without a host window, passing
 * message numbers and pointers cast to integers just as a window procedure would. Each session
 * takes its behaviour from a HostSessionOptions filled in before construction, and a session that
 * logs must be opened before the first event. The two parsers are tested on their own with tables
 * of accepted and refused input.
 */
#include "host/host_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace {

TEST(HostSession, ChoosesScriptedAnswersThatFitTheBox) {
  struct Case {
    std::vector<std::string> answers;
    bool open;
    std::string text;
    unsigned flags;
    // Three in a row show the script running out: {"cancel", "ok"} gives cancel, ok, and then the
    // first button, ok again.
    std::vector<std::string> chosen;  // for three boxes like this one in a row
  };
  // clang-format off
  const Case kCases[] = {
      {{}, false, "plain", 0x40, {"ok", "ok", "ok"}},
      {{"cancel", "ok"}, false, "ok or cancel", 0x11, {"cancel", "ok", "ok"}},
      {{"no"}, false, "yes or no", 0x24, {"no", "yes", "yes"}},
      {{"cancel"}, false, "yes, no or cancel", 0x13, {"cancel", "yes", "yes"}},
      // An answer the box does not have presses its first button.
      {{"yes"}, false, "ok only", 0x10, {"ok", "ok", "ok"}},
      // The browser question takes no scripted answer.
      {{"yes"}, false, kOpenInBrowserQuestion, 0x24, {"no", "no", "no"}},
      {{}, true, kOpenInBrowserQuestion, 0x24, {"yes", "yes", "yes"}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // The session keeps its place in the answer list, so every case needs a new one to start from
    // the first answer.
    HostSessionOptions options;
    options.answers = c.answers;
    options.openInBrowser = c.open;
    HostSession session(options);
    std::vector<std::string> chosen;
    for (int i = 0; i < 3; ++i) chosen.push_back(session.ChooseAnswer(c.text, c.flags));
    EXPECT_EQ(chosen, c.chosen) << c.text << " flags " << c.flags;
  }
}

TEST(HostSession, LogsEveryEventAsOneJsonLine) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  HostSessionOptions options;
  options.logPath = dir.File("log.json");
  options.answers = {"cancel"};
  options.dialogOk = false;
  options.translations["Prompt.X"] = "Übersetzt";
  {
    // The inner block destroys the session before the log is read back, so the comparison does not
    // run while the session still holds the file.
    HostSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    EXPECT_EQ(session.MessageBox("Tessaly", "Line \"one\"\nline two", 0x11), 2);
    EXPECT_FALSE(
        session.AnswerDialog("Tessaly/Webloom", {{"TargetFolder", "C:\\out"}, {"Range", "1"}}));
    const char kPhase[] = "Scanning 1 ...";
    EXPECT_EQ(session.WindowMessage(kKyxWmProgressRange, 2, reinterpret_cast<intptr_t>(kPhase)), 1);
    EXPECT_EQ(session.WindowMessage(kKyxWmProgressControl, 0, 1), 1);
    // A zero lParam is a null text pointer; the log shows it as an empty string.
    EXPECT_EQ(session.WindowMessage(kKyxWmProgressRange, 0, 0), 1);
    char buffer[2049] = {};
    // wParam carries the message id and lParam the buffer that receives the text. An unknown id
    // returns 0, and neither lookup adds a line to the expected log.
    EXPECT_EQ(session.WindowMessage(kKyxWmLocaleMsg, reinterpret_cast<uintptr_t>("Prompt.X"),
                                    reinterpret_cast<intptr_t>(buffer)),
              1);
    EXPECT_STREQ(buffer, "Übersetzt");
    EXPECT_EQ(session.WindowMessage(kKyxWmLocaleMsg, reinterpret_cast<uintptr_t>("Prompt.Y"),
                                    reinterpret_cast<intptr_t>(buffer)),
              0);
    session.LogResult(-1, "refresh.how=0");
  }
  // The comparison is exact, so key order counts too. The flags 0x11 appear as decimal 17, and the
  // line break inside the box's text is written as an escape, which keeps each object on one line.
  EXPECT_EQ(kyxtest::ReadWholeFile(dir.File("log.json")),
            "{\"caption\":\"Tessaly\",\"text\":\"Line \\\"one\\\"\\nline two\",\"flags\":17,"
            "\"answer\":\"cancel\"}\n"
            "{\"dialog\":{\"caption\":\"Tessaly/Webloom\",\"fields\":{\"TargetFolder\":"
            "\"C:\\\\out\",\"Range\":\"1\"},\"answer\":\"cancel\"}}\n"
            "{\"range\":{\"steps\":2,\"text\":\"Scanning 1 ...\"}}\n"
            "{\"step\":1}\n"
            "{\"range\":{\"steps\":0,\"text\":\"\"}}\n"
            "{\"result\":{\"returned\":-1,\"text\":\"refresh.how=0\"}}\n");
}

TEST(ParseBoxAnswer, ButtonsByWordLetterOrNumberEnterForTheFirst) {
  struct Case {
    const char* line;
    unsigned flags;
    // Numbers count the buttons of the box at hand: "3" is cancel for 0x13 (yes, no, cancel) but
    // refused for 0x24 (yes, no). "nope" is refused although it starts with n, because only the
    // single letter or the whole word fits.
    const char* word;  // null: not an answer to this box
  };
  // clang-format off
  const Case kCases[] = {
      {"", 0x24, "yes"},       {"n", 0x24, "no"},      {"No", 0x24, "no"},
      {" NO \r", 0x24, "no"},  {"2", 0x24, "no"},      {"y", 0x24, "yes"},
      {"", 0x10, "ok"},        {"c", 0x11, "cancel"},  {"3", 0x13, "cancel"},
      {"cancel", 0x24, nullptr}, {"3", 0x24, nullptr}, {"0", 0x11, nullptr},
      {"nope", 0x24, nullptr}, {"yes", 0x10, nullptr},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // The marker value shows that a refused line leaves the output alone.
    std::string word = "untouched";
    EXPECT_EQ(ParseBoxAnswer(c.line, c.flags, &word), c.word != nullptr)
        << "'" << c.line << "' flags " << c.flags;
    EXPECT_EQ(word, c.word ? c.word : "untouched") << "'" << c.line << "' flags " << c.flags;
  }
}

// At the terminal the user answers each box (asked again after a wrong
// answer); the browser question answered Yes lets the shell open the site.
// When the input ends, the box gets what a script would give it.
TEST(HostSession, AsksAtTheTerminal) {
  struct Case {
    // In "maybe\n\nno\n" the first line is refused, the empty one presses OK and "no" answers the
    // question. With "\n" the input ends before the second box, which then gets No because
    // openInBrowser is unset.
    const char* typed;
    std::vector<std::string> answers;  // of an OK/Cancel box, then the browser question
    bool opens;
  };
  // clang-format off
  const Case kCases[] = {
      {"c\n\n", {"cancel", "yes"}, true},
      {"maybe\n\nno\n", {"ok", "no"}, false},
      {"\n", {"ok", "no"}, false},
      {"", {"ok", "no"}, false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // The options keep only a pointer to this stream, so it is declared before the session and
    // outlives it.
    std::istringstream typed(c.typed);
    HostSessionOptions options;
    options.askBoxes = true;
    options.input = &typed;
    HostSession session(options);
    const int first = session.MessageBox("Tessaly", "Go on?", 0x21);
    const int second = session.MessageBox("Tessaly", kOpenInBrowserQuestion, 0x24);
    const int ids[2] = {c.answers[0] == "ok" ? 1 : 2, c.answers[1] == "yes" ? 6 : 7};
    EXPECT_EQ(first, ids[0]) << c.typed;
    EXPECT_EQ(second, ids[1]) << c.typed;
    // With openInBrowser left false, the result depends on the typed answer to the second box
    // alone.
    EXPECT_EQ(session.ShellOpen("index.html"), c.opens) << c.typed;
  }
}

TEST(HostSession, RefusesALogItCannotCreate) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  HostSessionOptions options;
  // Nothing here creates the folder "missing", and creating a file does not create its parent
  // folder, so opening the log fails.
  options.logPath = dir.File("missing/log.json");
  HostSession session(options);
  std::string error;
  EXPECT_FALSE(session.Open(&error));
  EXPECT_NE(error.find("cannot create the log file"), std::string::npos) << error;
}

TEST(ParseAnswerList, TakesTheFourAnswersOnly) {
  std::vector<std::string> answers;
  std::string bad;
  // The empty item between the two commas is skipped, and capitals are lowered.
  EXPECT_TRUE(ParseAnswerList("OK,,No,yes,cancel", &answers, &bad));
  EXPECT_EQ(answers, (std::vector<std::string>{"ok", "no", "yes", "cancel"}));
  EXPECT_FALSE(ParseAnswerList("ok,retry", &answers, &bad));
  EXPECT_EQ(bad, "retry");
}

}  // namespace
