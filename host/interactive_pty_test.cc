// kyx export --interactive on a terminal, driven through a pseudo-terminal
// as a user at a keyboard: the user presses OK in the options form, then
// kyx asks the closing question itself and does what the user answered:
// with No nothing is opened, with Enter (its first button, Yes) the site is
// handed to the desktop's opener (here a stand-in xdg-open in PATH that
// writes down what it was given).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "grvdll/sys.h"
#include "host/testing/run_kyx.h"
#include "testing/scratch_folder.h"

namespace {

const char kManifest[] = R"({"items": [
  {"name": "Home", "hint": "Home", "files": [{"name": "_~_~_notes.rtf", "text": "{\\rtf1 Hello}"}]}
]})";
const char kQuestion[] = "Do you wish to test it within your default web browser?";

// kyx running on the other side of a pseudo-terminal.
class TerminalKyx {
 public:
  explicit TerminalKyx(const std::vector<std::string>& args) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      const std::string kyx = grv::sys::ExecutableFolder() + "/kyx";
      std::vector<char*> argv = {const_cast<char*>("kyx")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kyx.c_str(), argv.data());
      _exit(127);
    }
  }
  ~TerminalKyx() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }

  // Reads what the terminal shows until it holds text after the last
  // expectation (or 30 s pass, or kyx ends); true when it does.
  bool ReadUntil(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown_.find(text, from_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !ReadSome(200)) return false;
    }
    from_ = shown_.find(text, from_) + text.size();
    return true;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
  }
  // Reads to the end and returns the exit status.
  int Finish() {
    while (ReadSome(30000)) {
    }
    return Wait();
  }
  const std::string& Shown() const { return shown_; }

 private:
  bool ReadSome(int milliseconds) {
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0) return poll(&p, 1, 0) > 0 && ReadSome(0);
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // kyx has ended: the terminal hangs up
    shown_.append(buffer, size_t(n));
    return true;
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool waited_ = false;
  std::string shown_;
  size_t from_ = 0;
};

TEST(KyxInteractive, TheClosingQuestionIsAskedAndAnsweredByTheUser) {
  struct Case {
    const char* typed;  // at the closing question
    const char* answer;
    bool opened;
  };
  const Case kCases[] = {{"n\r", "no", false}, {"\r", "yes", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("typed at the question: ") + (c.typed[0] == '\r' ? "Enter" : c.typed));
    kyxtest::ScratchFolder dir(kyxtest::PathForm::System);
    const std::string db = dir.File("notes.kyx");
    auto built = kyxtest::RunKyx({"build", dir.Write("notes.json", kManifest), db}, dir);
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string opened = dir.File("opened.txt");
    dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    std::filesystem::permissions(dir.File("bin/xdg-open"), std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    setenv("PATH", (dir.File("bin:") + std::string(getenv("PATH"))).c_str(), 1);
    const std::string site = dir.File("site");

    TerminalKyx kyx({"export", db, "--interactive", "--out", site});
    ASSERT_TRUE(kyx.Started());
    ASSERT_TRUE(kyx.ReadUntil("Number to change")) << kyx.Shown();
    std::smatch ok;
    const std::string form = kyx.Shown();
    ASSERT_TRUE(std::regex_search(form, ok, std::regex("\n +([0-9]+) +OK\r?\n"))) << form;
    kyx.Type(ok[1].str() + "\r");
    ASSERT_TRUE(kyx.ReadUntil(kQuestion)) << kyx.Shown();
    ASSERT_TRUE(kyx.ReadUntil("Yes (Enter), No? ")) << kyx.Shown();
    kyx.Type(c.typed);
    EXPECT_EQ(kyx.Finish(), 0) << kyx.Shown();
    EXPECT_NE(kyx.Shown().find(std::string("-> ") + c.answer), std::string::npos) << kyx.Shown();
    EXPECT_TRUE(std::filesystem::is_regular_file(site + "/index.html"));
    // The opener runs detached; give it a moment before looking.
    for (int i = 0; c.opened && i < 50 && !std::filesystem::exists(opened); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::filesystem::exists(opened), c.opened);
    if (c.opened) EXPECT_EQ(kyxtest::ReadWholeFile(opened), site + "/index.html");
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
