// The pane's script as the build made it (KYX_TEMPLATES/kyx2web_shared.js),
// run under node, for tests that hold it against the writer: the script is
// loaded into a context of its own with the few browser objects it touches
// while loading, then the test's own script runs in that context with
// `input` (the text the test hands over) and `out(text)` (what it answers).
// Not on Windows, where the suites run under wine without node.
#pragma once
#ifndef _WIN32
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace webgen_testing {

inline std::string ShellOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The path of the built script, or empty (with *why) when there is none.
inline std::string PaneScriptPath(std::string* why) {
  const char* templates = std::getenv("KYX_TEMPLATES");
  if (!templates) return *why = "KYX_TEMPLATES names no built templates", std::string();
  const std::string script = std::string(templates) + "/kyx2web_shared.js";
  if (!std::ifstream(script).good()) return *why = script + " is missing", std::string();
  return script;
}

inline bool HaveNode() { return !ShellOutput("command -v node").empty(); }

// What body writes through out() when it runs after the script; input is
// handed over as a file.
inline std::string RunPaneScript(const std::string& script, const std::string& body,
                                 const std::string& input = std::string()) {
  const std::string base = "/tmp/kyx_pane_" + std::to_string(getpid());
  const std::string runner = base + ".js", inputFile = base + ".in";
  std::ofstream(inputFile, std::ios::binary) << input;
  std::ofstream(runner) << R"(
const fs = require('fs'), vm = require('vm'), noop = () => {};
const written = [];
const ctx = { document: { readyState: 'loading', addEventListener: noop }, window: { addEventListener: noop },
              location: { hash: '', href: '' }, input: fs.readFileSync(process.argv[3], 'utf8'),
              out: (text) => written.push(String(text)) };
vm.createContext(ctx);
vm.runInContext(fs.readFileSync(process.argv[2], 'utf8'), ctx);
vm.runInContext(fs.readFileSync(process.argv[4], 'utf8'), ctx);
process.stdout.write(written.join(''));
)";
  const std::string bodyFile = base + ".body.js";
  std::ofstream(bodyFile) << body;
  std::string output =
      ShellOutput("node '" + runner + "' '" + script + "' '" + inputFile + "' '" + bodyFile + "'");
  std::remove(runner.c_str());
  std::remove(inputFile.c_str());
  std::remove(bodyFile.c_str());
  return output;
}

// A test of the built script: skipped where node does not run, failed where
// the build made no script.
class TPaneScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    FScript = PaneScriptPath(&why);
    ASSERT_FALSE(FScript.empty()) << why;
    if (!HaveNode()) GTEST_SKIP() << "no node to run the script";
  }
  std::string Run(const std::string& body, const std::string& input = std::string()) const {
    return RunPaneScript(FScript, body, input);
  }

 private:
  std::string FScript;
};

}  // namespace webgen_testing
#endif
