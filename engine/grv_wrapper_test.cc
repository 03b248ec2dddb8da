#include "engine/grv_wrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "platform/dynlib.h"
#include "platform/window.h"
#include "testing/fake_host.h"

#if !defined(_WIN32)
#endif

namespace {

#if defined(_WIN32)
const char kEngineFile[] = "grvdll.dll";
#else
const char kEngineFile[] = "grvdll.so";
#endif

// Every member the binding sets, by the exported name it is looked up under.
struct MemberRow {
  const char* name;
  void* (*get)(const TGRV_DllWrapper& w);
};
#define MEMBER(m)                                                             \
  {                                                                           \
#m, [](const TGRV_DllWrapper& w) { return reinterpret_cast<void*>(w.m); } \
  }
// clang-format off
static const MemberRow kMembers[] = {
    MEMBER(grv_open_ex),        MEMBER(grv_close),
    MEMBER(grv_islocked),       MEMBER(grv_get_folder),
    MEMBER(grv_get_file),       MEMBER(grv_folder_getfile),
    MEMBER(grv_folder_subfoldercount), MEMBER(grv_enum_entries),
    MEMBER(grv_entry_gethint),  MEMBER(grv_entry_getappattr),
    MEMBER(grv_entry_gettime),  MEMBER(grv_export_file),
    MEMBER(grv_file_exportto),  MEMBER(_error_getid),
    MEMBER(_error_getmsg),      MEMBER(_error_getwhere),
    MEMBER(_error_getparameters), MEMBER(_error_getcomments),
};
// clang-format on
#undef MEMBER

// The engine stand-in from the build's bin folder, freed at the end.
class EngineModule {
 public:
  EngineModule() {
    // Without the variable the module is sought in the current folder. A failed load is not
    // reported here: a test has to check module() before binding and can print describe() to show
    // the path and the loader's message.
    const char* bin = std::getenv("KYX_BIN");
    path_ = std::string(bin != nullptr ? bin : ".") + "/" + kEngineFile;
    module_ = platform::LoadLibrary(path_, &error_);
  }
  ~EngineModule() {
    if (module_ != 0) platform::FreeLibrary(module_);
  }
  // A copy would free the same module a second time.
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  platform::ModuleRef module() const { return module_; }
  std::string describe() const { return path_ + ": " + error_; }

 private:
  std::string path_, error_;
  platform::ModuleRef module_ = 0;
};

TEST(GrvBinding, BindsEveryFunctionOfTheEngineByName) {
  EngineModule engine;
  ASSERT_NE(engine.module(), 0u) << engine.describe();
  TGRV_DllWrapper binding(engine.module());
  EXPECT_EQ(binding.BoundCount(), 18);
  EXPECT_EQ(binding.Module(), engine.module());
  for (const MemberRow& row : kMembers) {
    // The name is looked up again directly in the module, so a row that stored the wrong export in
    // a member fails here; the count alone would not show it.
    void* exported = platform::GetProcAddress(engine.module(), row.name);
    EXPECT_NE(exported, nullptr) << row.name;
    EXPECT_EQ(row.get(binding), exported) << row.name;
  }
}

TEST(GrvBinding, CallsReachTheEngineWithItsCallingConvention) {
  EngineModule engine;
  ASSERT_NE(engine.module(), 0u) << engine.describe();
  TGRV_DllWrapper binding(engine.module());
  // A mismatched calling convention would unbalance the stack on 32-bit
  // Windows; several calls in a row with arguments make that visible.
  for (int i = 0; i < 3; ++i) {
    // Calls that have to fail are enough here: a missing file gives handle 0 and a lookup in
    // handle 0 gives entry 0, so there is nothing to close afterwards.
    EXPECT_EQ(binding.grv_open_ex("no such folder\\missing.kyx", 1, 0, 0), 0u);
    EXPECT_EQ(binding.grv_get_folder(0, "\\nothing", 0), 0u);
    EXPECT_NE(binding._error_getmsg(), nullptr);
  }
}

// Only a binding of nothing at all is said to be of no use, with the handle
// it was given.
TEST(GrvBinding, ABindingOfNothingSaysSo) {
  EngineModule engine;
  ASSERT_NE(engine.module(), 0u) << engine.describe();
  EXPECT_EQ(UnboundEngineText(TGRV_DllWrapper(engine.module())), "");
  struct Case {
    platform::ModuleRef module;
    const char* handle;
  };
  const Case kCases[] = {{0, "=0x0)"}, {0x3039, "=0x3039)"}};
  for (const Case& c : kCases) {
    const std::string text = UnboundEngineText(TGRV_DllWrapper(c.module));
    EXPECT_NE(text.find(c.handle), std::string::npos) << text;
    EXPECT_NE(text.find("binds none of the 18"), std::string::npos) << text;
  }
}

TEST(GrvBinding, MissingNamesGetStandInsThatFail) {
  TGRV_DllWrapper binding(0);
  EXPECT_EQ(binding.BoundCount(), 0);
  for (const MemberRow& row : kMembers) EXPECT_NE(row.get(binding), nullptr) << row.name;

  EXPECT_EQ(binding.grv_open_ex("x.kyx", 1, 0, 0), 0u);
  binding.grv_close(5);
  EXPECT_EQ(binding.grv_islocked(5), 0);
  EXPECT_EQ(binding.grv_get_folder(5, "\\a", 0), 0u);
  EXPECT_EQ(binding.grv_get_file(5, "\\a\\b.txt", 0), 0u);
  EXPECT_EQ(binding.grv_folder_getfile(7, "b.txt", 0), 0u);
  EXPECT_EQ(binding.grv_folder_subfoldercount(7, 1), 0);
  EXPECT_EQ(binding.grv_enum_entries(5, "\\a", nullptr, 0, nullptr), 0);
  ASSERT_NE(binding.grv_entry_gethint(7), nullptr);
  EXPECT_STREQ(binding.grv_entry_gethint(7), "");
  EXPECT_EQ(binding.grv_entry_getappattr(7), 0u);
  unsigned char record[16];
  std::memset(record, 0xAB, sizeof record);
  EXPECT_EQ(binding.grv_entry_gettime(record, 7, 1), 0);
  for (unsigned char byte : record) EXPECT_EQ(byte, 0);
  EXPECT_LT(binding.grv_export_file(5, "\\a\\b.txt", "out.txt"), 0);
  EXPECT_LT(binding.grv_file_exportto(7, "out.txt"), 0);
  EXPECT_EQ(EngineErrorText(binding), "");
}

TEST(GrvBinding, CurrentBindingAndPackHandleAreProcessWide) {
  TGRV_DllWrapper binding(0);
  ASSERT_EQ(CurrentGrvBinding(), nullptr);
  SetCurrentGrvBinding(&binding);
  EXPECT_EQ(CurrentGrvBinding(), &binding);
  // The global holds a bare pointer, so it is cleared before the local binding is destroyed;
  // otherwise it would dangle for the tests that follow.
  SetCurrentGrvBinding(nullptr);
  EXPECT_EQ(CurrentGrvBinding(), nullptr);

  ASSERT_EQ(CurrentTemplPackHandle(), 0u);
  SetCurrentTemplPackHandle(42);
  EXPECT_EQ(CurrentTemplPackHandle(), 42u);
  SetCurrentTemplPackHandle(0);
  EXPECT_EQ(CurrentTemplPackHandle(), 0u);
}

// The engine's pending error, served by the five getters below; calls records
// the order in which they were asked.
struct PendingError {
  const char* id;
  const char* msg;
  const char* where;
  const char* parameters;
  const char* comments;
};
PendingError gPending;
std::string gCalls;

const char* GRV_CALL GetId() {
  gCalls += "id ";
  return gPending.id;
}
const char* GRV_CALL GetMsg() {
  gCalls += "msg ";
  return gPending.msg;
}
const char* GRV_CALL GetWhere() {
  gCalls += "where ";
  return gPending.where;
}
const char* GRV_CALL GetParameters() {
  gCalls += "parameters ";
  return gPending.parameters;
}
const char* GRV_CALL GetComments() {
  gCalls += "comments ";
  return gPending.comments;
}

// A binding without a module whose error getters serve pending.
class ErrorEngine : public TGRV_DllWrapper {
 public:
  explicit ErrorEngine(const PendingError& pending) : TGRV_DllWrapper(0) {
    gPending = pending;
    gCalls.clear();
    _error_getid = GetId;
    _error_getmsg = GetMsg;
    _error_getwhere = GetWhere;
    _error_getparameters = GetParameters;
    _error_getcomments = GetComments;
  }
};

std::string Describe(const PendingError& e) {
  auto show = [](const char* t) {
    return t == nullptr ? std::string("null") : '"' + std::string(t) + '"';
  };
  return "id=" + show(e.id) + " msg=" + show(e.msg) + " where=" + show(e.where) +
         " parameters=" + show(e.parameters) + " comments=" + show(e.comments);
}

struct ErrorTextCase {
  PendingError pending;
  const char* expected;
};

// clang-format off
static const ErrorTextCase kErrorTexts[] = {
    // Only blanks and line breaks: nothing to show.
    {{"G.Id", " \r\n\t ", "w", "p", "c"}, ""},
    {{"G.Id", "", "w", "p", "c"}, ""},
    {{"G.Id", nullptr, "w", "p", "c"}, ""},
    // The id line is always there, even empty.
    {{"", "Failed", "", "", ""}, "Failed\n\nMsgID="},
    {{nullptr, "Failed", nullptr, nullptr, nullptr}, "Failed\n\nMsgID="},
    // The message is trimmed, the other texts are used as they are.
    {{" G.Id ", "\x01  Disk full \r\n", "", "", ""}, "Disk full\n\nMsgID= G.Id "},
    {{"G.Open", "Cannot open", "grv_open()", "", "Check the file"},
     "Cannot open\n\nMsgID=G.Open\nWhere=grv_open()\n\nComments=Check the file"},
    {{"G.Open", "Cannot open", "", "File = a.kyx\nErrCode=2", ""},
     "Cannot open\n\nMsgID=G.Open\n\nParameters:\nFile = a.kyx\nErrCode=2"},
    {{"G.Open", "Cannot open", "grv_open()", "File = a.kyx", " retry "},
     "Cannot open\n\nMsgID=G.Open\nWhere=grv_open()\n\nParameters:\nFile = a.kyx"
     "\n\nComments= retry "},
    // Bytes above 127 are text, not blanks.
    {{"G", "\xE9t\xE9 ", "", "", ""}, "\xE9t\xE9\n\nMsgID=G"},
};
// clang-format on

TEST(EngineErrorText, BuildsTheMessageFromTheEngineTexts) {
  for (const ErrorTextCase& c : kErrorTexts) {
    // A new engine for each row loads that row's texts and empties the call log.
    ErrorEngine engine(c.pending);
    EXPECT_EQ(EngineErrorText(engine), c.expected) << Describe(c.pending);
  }
}

TEST(EngineErrorText, AsksForTheMessageFirstAndTheRestOnlyWhenThereIsOne) {
  ErrorEngine shown({"i", "m", "w", "p", "c"});
  // The returned text is ignored; only the order of the getter calls matters here.
  EngineErrorText(shown);
  EXPECT_EQ(gCalls, "msg id where parameters comments ");

  // Constructing this engine clears the log, so the first order has to be checked before this
  // line. Its message is blank once trimmed, which leaves "msg " as the only entry.
  ErrorEngine silent({"i", "  ", "w", "p", "c"});
  EngineErrorText(silent);
  EXPECT_EQ(gCalls, "msg ");
}

// The fake host records the box (on Windows a real one, which it presses).
TEST(ShowEngineError, ShowsTheTextWithTheErrorIconOrNothing) {
  // The host lives through both halves of the test, so the count going from 0 to 1 shows that the
  // second call alone produced a box.
  kyxtest::FakeHost host;

  ErrorEngine silent({"i", "\n", "", "", ""});
  ShowEngineError(silent);
  EXPECT_EQ(host.Boxes().size(), 0u);

  ErrorEngine failing({"G.Lock", "Locked", "", "", ""});
  ShowEngineError(failing);
  ASSERT_EQ(host.Boxes().size(), 1u);
  const kyxtest::ShownBox shown = host.Boxes()[0];
  EXPECT_EQ(shown.text, "Locked\n\nMsgID=G.Lock");
  EXPECT_EQ(shown.flags, 0x10u);
  EXPECT_EQ(shown.caption, ApplicationTitle());
}

}  // namespace
