// The stand-in word processor's objects called in-process through plain
// IDispatch, so that each test chooses the invoke kind, the argument types
// and the named arguments: its members, their argument checks, the log, the
// failure switches, the page it writes and when it asks its process to stop.
// (The route tests reach the same objects out of process, through COM.)
#include "tests/wordserver/word_server.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace {

using kyxtest::ReadWholeFile;
using kyxtest::WriteWholeFile;

// The stop handler is a plain function pointer that can carry no state, so the count lives at file
// level. SetUp puts it back to 0 before each fixture test.
int g_stops = 0;
void CountStop() { ++g_stops; }

// A VARIANT that is cleared when it goes.
struct Var {
  VARIANT v;
  Var() { VariantInit(&v); }
  ~Var() { VariantClear(&v); }
  // No copies: two holders of the same BSTR or interface pointer would free or release it twice.
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
  // The pointer is borrowed, without AddRef, and is good only while this Var holds it. Any other
  // type, such as a result that was never filled, gives nullptr, which Call answers with
  // E_POINTER.
  IDispatch* object() const { return V_VT(&v) == VT_DISPATCH ? V_DISPATCH(&v) : nullptr; }
};

// One argument for Call: Str uses s, while Int and Bool share i (false is 0, true is 1).
struct Arg {
  enum Kind { Str, Int, Bool } kind;
  std::string s;
  int i;
};
Arg S(std::string s) { return {Arg::Str, std::move(s), 0}; }
Arg I(int i) { return {Arg::Int, "", i}; }
Arg B(bool b) { return {Arg::Bool, "", b}; }

// Invokes member by name with the arguments in call order. A property put
// names its value DISPID_PROPERTYPUT unless namedPut is false.
HRESULT Call(IDispatch* object, const char* member, WORD kind, const std::vector<Arg>& args,
             Var* result = nullptr, bool namedPut = true) {
  if (!object) return E_POINTER;
  wchar_t name[64];
  MultiByteToWideChar(CP_ACP, 0, member, -1, name, 64);
  LPOLESTR names[] = {name};
  DISPID id;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  std::vector<VARIANT> in(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    VARIANT& v = in[args.size() - 1 - i];
    VariantInit(&v);
    const Arg& a = args[i];
    if (a.kind == Arg::Str) {
      std::wstring w(a.s.begin(), a.s.end());
      V_VT(&v) = VT_BSTR;
      V_BSTR(&v) = SysAllocString(w.c_str());
    } else if (a.kind == Arg::Int) {
      V_VT(&v) = VT_I4;
      V_I4(&v) = a.i;
    } else {
      V_VT(&v) = VT_BOOL;
      V_BOOL(&v) = a.i ? VARIANT_TRUE : VARIANT_FALSE;
    }
  }
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {in.empty() ? nullptr : in.data(), nullptr, static_cast<UINT>(in.size()), 0};
  if ((kind & DISPATCH_PROPERTYPUT) && namedPut) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params,
                      result ? &result->v : nullptr, nullptr, nullptr);
  for (VARIANT& v : in) VariantClear(&v);
  return hr;
}

const WORD kMethod = DISPATCH_METHOD, kGet = DISPATCH_PROPERTYGET, kPut = DISPATCH_PROPERTYPUT;
// What the add-on's late-bound client sends for a call that wants a result.
const WORD kMethodGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// One reference, released with the holder.
class App {
 public:
  // Takes over the one reference that NewApplication hands out, so there is no AddRef here.
  explicit App(bool visible = false) : p_(wordserver::NewApplication(visible)) {}
  ~App() { Release(); }
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  IDispatch* get() const { return p_; }
  void Release() {
    if (p_) p_->Release();
    // Lets a test release the application early: the destructor then finds nullptr and does not
    // release it a second time.
    p_ = nullptr;
  }

 private:
  IDispatch* p_;
};

// Gives each test its own scratch folder, log path and stop count. Holders declared in a test body
// are destroyed before TearDown runs, which is what makes its check for live objects meaningful.
class WordServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
    ASSERT_TRUE(scratch_.ok());
    log_ = scratch_.File("calls.log");
    Switch("KYX_WORDSERVER_LOG", log_);
    g_stops = 0;
    wordserver::SetStopHandler(&CountStop);
  }
  void TearDown() override {
    // The environment belongs to the whole process and SetUp sets only the log variable, so a
    // failure switch left behind would break the tests that follow.
    for (const char* name : {"KYX_WORDSERVER_LOG", "KYX_WORDSERVER_FAIL", "KYX_WORDSERVER_FAIL_IF"})
      SetEnvironmentVariableA(name, nullptr);
    wordserver::SetStopHandler(nullptr);
    EXPECT_EQ(wordserver::LiveObjects(), 0) << "an object was not released";
  }
  static void Switch(const char* name, const std::string& value) {
    SetEnvironmentVariableA(name, value.c_str());
  }
  // The text goes in as raw RTF, so a "\\par" in it acts as a paragraph break. The space after
  // \ansi only ends that control word and is not part of the text.
  std::string Rtf(const std::string& name, const std::string& text) {
    std::string path = scratch_.File(name);
    EXPECT_TRUE(WriteWholeFile(path, "{\\rtf1\\ansi " + text + "}"));
    return path;
  }
  // The log so far, one entry a line, tabs shown as " | ".
  std::string Log() const {
    // ReadWholeFile returns "<missing>" for a file that does not exist, so a log that was never
    // written does not read as an empty one.
    std::string all = ReadWholeFile(log_), shown;
    for (char c : all) shown += c == '\t' ? std::string(" | ") : std::string(1, c);
    return shown;
  }

  kyxtest::ScratchFolder scratch_;
  std::string log_;
};

TEST_F(WordServerTest, AnswersTheGeneratorsCallsAndLogsThem) {
  std::string rtf = Rtf("note.rtf", "Hello\\par World"), page = scratch_.File("note.html");
  App app(true);
  Var visible, documents, opened, active, ignored;
  ASSERT_EQ(Call(app.get(), "Visible", kGet, {}, &visible), S_OK);
  EXPECT_EQ(V_VT(&visible.v), VT_BOOL);
  EXPECT_EQ(V_BOOL(&visible.v), VARIANT_TRUE) << "a server started by the user is visible";
  ASSERT_EQ(Call(app.get(), "visible", kPut, {B(false)}), S_OK) << "names ignore case";
  VariantClear(&visible.v);
  ASSERT_EQ(Call(app.get(), "Visible", kGet, {}, &visible), S_OK);
  EXPECT_EQ(V_BOOL(&visible.v), VARIANT_FALSE);

  ASSERT_EQ(Call(app.get(), "Documents", kGet, {}, &documents), S_OK);
  ASSERT_NE(documents.object(), nullptr);
  ASSERT_EQ(Call(documents.object(), "Open", kMethodGet, {S(rtf)}, &opened), S_OK);
  ASSERT_NE(opened.object(), nullptr);
  ASSERT_EQ(Call(app.get(), "ActiveDocument", kGet, {}, &active), S_OK);
  EXPECT_EQ(active.object(), opened.object()) << "the active document is the one opened last";
  ASSERT_EQ(Call(active.object(), "SaveAs", kMethodGet, {S(page), I(8)}, &ignored), S_OK);
  ASSERT_EQ(Call(active.object(), "Close", kMethodGet, {I(0)}, &ignored), S_OK);
  Var none;
  EXPECT_NE(Call(app.get(), "ActiveDocument", kGet, {}, &none), S_OK) << "no document is open";
  EXPECT_EQ(g_stops, 0);
  ASSERT_EQ(Call(app.get(), "Quit", kMethodGet, {}, &ignored), S_OK);
  EXPECT_EQ(g_stops, 1) << "Quit asks the process to stop";

  std::string html = ReadWholeFile(page);
  EXPECT_NE(html.find(wordserver::kGeneratorMark), std::string::npos) << html;
  EXPECT_NE(html.find("<p>Hello</p>\r\n<p>World</p>"), std::string::npos) << html;

  EXPECT_EQ(Log(),
            "Application | Visible | get | ok\n"
            "Application | Visible | put | bool:false | ok\n"
            "Application | Visible | get | ok\n"
            "Application | Documents | get | ok\n"
            "Documents | Open | method+get | bstr:" +
                rtf +
                " | ok\n"
                "Application | ActiveDocument | get | ok\n"
                "Document1 | SaveAs | method+get | bstr:" +
                page +
                " | i4:8 | ok\n"
                "Document1 | Close | method+get | i4:0 | ok\n"
                "Application | ActiveDocument | get | error\n"
                "Application | Quit | method+get | ok\n");
}

TEST_F(WordServerTest, ActiveDocumentIsTheLastOneStillOpen) {
  std::string a = Rtf("a.rtf", "A"), b = Rtf("b.rtf", "B");
  App app;
  Var documents, first, second, active, ignored;
  ASSERT_EQ(Call(app.get(), "Documents", kGet, {}, &documents), S_OK);
  ASSERT_EQ(Call(documents.object(), "Open", kMethod, {S(a)}, &first), S_OK);
  ASSERT_EQ(Call(documents.object(), "Open", kMethod, {S(b)}, &second), S_OK);
  ASSERT_EQ(Call(app.get(), "ActiveDocument", kGet, {}, &active), S_OK);
  EXPECT_EQ(active.object(), second.object());
  // The test still holds second after this, so a document must leave the open list at Close, not
  // when its last reference goes.
  ASSERT_EQ(Call(second.object(), "Close", kMethod, {I(0)}), S_OK);
  // Call does not clear a result holder before Invoke fills it, so the reference to the second
  // document is given back first; otherwise it would leak and TearDown would report it.
  VariantClear(&active.v);
  ASSERT_EQ(Call(app.get(), "ActiveDocument", kGet, {}, &active), S_OK);
  EXPECT_EQ(active.object(), first.object());
}

TEST_F(WordServerTest, RefusesCallsThatDoNotFitAMember) {
  struct Case {
    const char* what;
    const char* object;  // "app", "documents" or "document"
    const char* member;
    WORD kind;
    std::vector<Arg> args;
    // Matters only for a kind that includes a put, so a single row of the table depends on it.
    bool namedPut;
    HRESULT expected;
  };
  const std::string rtf = Rtf("x.rtf", "x"), page = scratch_.File("x.html");
  // clang-format off
  const Case kCases[] = {
      {"unknown member", "app", "Open", kMethod, {S(rtf)}, true, DISP_E_UNKNOWNNAME},
      {"put without DISPID_PROPERTYPUT", "app", "Visible", kPut, {B(false)}, false, DISP_E_PARAMNOTFOUND},
      {"Visible as a method", "app", "Visible", kMethod, {}, true, DISP_E_MEMBERNOTFOUND},
      {"Documents as a method", "app", "Documents", kMethod, {}, true, DISP_E_MEMBERNOTFOUND},
      {"Documents with an argument", "app", "Documents", kGet, {I(1)}, true, DISP_E_BADPARAMCOUNT},
      {"Quit as a property", "app", "Quit", kGet, {}, true, DISP_E_MEMBERNOTFOUND},
      {"Quit with an argument", "app", "Quit", kMethod, {I(0)}, true, DISP_E_BADPARAMCOUNT},
      {"Open without a path", "documents", "Open", kMethod, {}, true, DISP_E_BADPARAMCOUNT},
      {"Open of a missing file", "documents", "Open", kMethod, {S(rtf + ".gone")}, true, STG_E_FILENOTFOUND},
      {"SaveAs with a path only", "document", "SaveAs", kMethod, {S(page)}, true, DISP_E_BADPARAMCOUNT},
      {"SaveAs in another format", "document", "SaveAs", kMethod, {S(page), I(6)}, true, E_FAIL},
      {"SaveAs with a text format", "document", "SaveAs", kMethod, {S(page), S("html")}, true, DISP_E_TYPEMISMATCH},
      {"Close without an argument", "document", "Close", kMethod, {}, true, DISP_E_BADPARAMCOUNT},
      {"a document member on the application", "app", "SaveAs", kMethod, {S(page), I(8)}, true, DISP_E_UNKNOWNNAME},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // Each case gets fresh objects and an open document, so all three targets exist and no case
    // sees what an earlier one left.
    App app;
    Var documents, document, ignored;
    ASSERT_EQ(Call(app.get(), "Documents", kGet, {}, &documents), S_OK);
    ASSERT_EQ(Call(documents.object(), "Open", kMethod, {S(rtf)}, &document), S_OK);
    IDispatch* target = std::string(c.object) == "app"         ? app.get()
                        : std::string(c.object) == "documents" ? documents.object()
                                                               : document.object();
    EXPECT_EQ(Call(target, c.member, c.kind, c.args, &ignored, c.namedPut), c.expected) << c.what;
  }
  // The SaveAs rows all share this path, so one look after the loop covers them.
  EXPECT_EQ(ReadWholeFile(page), "<missing>") << "no refused SaveAs wrote the page";
  App app;
  Var documents, document;
  ASSERT_EQ(Call(app.get(), "Documents", kGet, {}, &documents), S_OK);
  ASSERT_EQ(Call(documents.object(), "Open", kMethod, {S(rtf)}, &document), S_OK);
  ASSERT_EQ(Call(document.object(), "Close", kMethod, {I(0)}), S_OK);
  EXPECT_EQ(Call(document.object(), "Close", kMethod, {I(0)}), DISP_E_MEMBERNOTFOUND)
      << "a closed document answers nothing";
}

TEST_F(WordServerTest, FailsOnPurposeWhereTheSwitchesSay) {
  struct Case {
    const char* fail;
    const char* failIf;
    // Which of the two documents ("first" holds FIRST and becomes a.html,
    // "second" holds SECOND and becomes b.html) fail at Open, at SaveAs.
    bool openFails[2];
    bool saveFails[2];
  };
  // clang-format off
  const Case kCases[] = {
      {"", "", {false, false}, {false, false}},
      {"Open", "", {true, true}, {false, false}},
      {"Open", "SECOND", {false, true}, {false, false}},
      {"Open", "first.rtf", {true, false}, {false, false}},
      {"SaveAs", "", {false, false}, {true, true}},
      {"SaveAs", "b.html", {false, false}, {false, true}},
      {"SaveAs", "SECOND", {false, false}, {false, false}},  // SaveAs looks at the page path only
      {"create", "", {false, false}, {false, false}},        // the factory's switch
  };
  // clang-format on
  const std::string rtf[2] = {Rtf("first.rtf", "FIRST"), Rtf("second.rtf", "SECOND")};
  const std::string page[2] = {scratch_.File("a.html"), scratch_.File("b.html")};
  for (const Case& c : kCases) {
    // Each row sets both switches, empty ones included, so nothing carries over from the row
    // before.
    Switch("KYX_WORDSERVER_FAIL", c.fail);
    Switch("KYX_WORDSERVER_FAIL_IF", c.failIf);
    App app;
    Var documents;
    ASSERT_EQ(Call(app.get(), "Documents", kGet, {}, &documents), S_OK);
    for (int i = 0; i < 2; ++i) {
      // Starts from an empty file, so a page from an earlier row cannot pass for a new one. A
      // missing file would not do, as it reads as "<missing>" and so would look written.
      WriteWholeFile(page[i], "");
      Var document;
      HRESULT open = Call(documents.object(), "Open", kMethod, {S(rtf[i])}, &document);
      EXPECT_EQ(FAILED(open), c.openFails[i]) << c.fail << " " << c.failIf << " document " << i;
      // Without a document there is nothing to save, so saveFails goes unchecked for a document
      // that failed to open.
      if (FAILED(open)) continue;
      HRESULT save = Call(document.object(), "SaveAs", kMethod, {S(page[i]), I(8)});
      EXPECT_EQ(FAILED(save), c.saveFails[i]) << c.fail << " " << c.failIf << " document " << i;
      EXPECT_EQ(ReadWholeFile(page[i]).empty(), c.saveFails[i]) << "a failed SaveAs writes nothing";
    }
  }
}

TEST_F(WordServerTest, ClassFactoryCreatesOrRefuses) {
  IClassFactory* factory = wordserver::NewClassFactory();
  IDispatch* app = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app)), S_OK);
  ASSERT_NE(app, nullptr);
  Var documents;
  EXPECT_EQ(Call(app, "Documents", kGet, {}, &documents), S_OK);
  VariantClear(&documents.v);
  IUnknown* outer = app;
  IUnknown* aggregated = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
            CLASS_E_NOAGGREGATION);
  IClassFactory* notDispatch = nullptr;
  EXPECT_EQ(
      factory->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&notDispatch)),
      E_NOINTERFACE);
  EXPECT_EQ(g_stops, 0) << "the application still lives";
  app->Release();
  EXPECT_EQ(g_stops, 1) << "the last object went";

  Switch("KYX_WORDSERVER_FAIL", "create");
  app = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app)),
            E_FAIL);
  EXPECT_EQ(app, nullptr);
  EXPECT_EQ(g_stops, 2) << "a refused creation with no object alive ends the server";
  factory->Release();
  EXPECT_EQ(Log(),
            "ClassFactory | CreateInstance | ok\n"
            "Application | Documents | get | ok\n"
            "ClassFactory | CreateInstance | error\n"
            "ClassFactory | CreateInstance | error\n");
}

TEST_F(WordServerTest, StopsWhenTheLastObjectGoes) {
  App app;
  Var documents;
  ASSERT_EQ(Call(app.get(), "Documents", kGet, {}, &documents), S_OK);
  app.Release();
  EXPECT_EQ(g_stops, 0) << "the documents collection is still held";
  // The collection is now the last object, so the stop has to come from its release, not from the
  // application's.
  VariantClear(&documents.v);
  EXPECT_EQ(g_stops, 1);
}

TEST_F(WordServerTest, WithoutALogFileNothingIsWritten) {
  // SetUp turned logging on, so it is removed again before any object exists. log_ keeps the path,
  // which lets the test see that no file appeared there.
  SetEnvironmentVariableA("KYX_WORDSERVER_LOG", nullptr);
  App app;
  EXPECT_EQ(Call(app.get(), "Visible", kPut, {B(false)}), S_OK);
  EXPECT_EQ(ReadWholeFile(log_), "<missing>");
}

TEST(HtmlFromRtfTest, ParagraphsOfEscapedText) {
  struct Case {
    const char* rtf;
    const char* body;
  };
  // clang-format off
  const Case kCases[] = {
      {"{\\rtf1\\ansi Hello}", "<p>Hello</p>\r\n"},
      {"{\\rtf1\\ansi one\\par two\\par three}", "<p>one</p>\r\n<p>two</p>\r\n<p>three</p>\r\n"},
      {"{\\rtf1\\ansi a\\par\\par b}", "<p>a</p>\r\n<p></p>\r\n<p>b</p>\r\n"},
      {"{\\rtf1\\ansi x < y & \"z\" > w}", "<p>x &lt; y &amp; &quot;z&quot; &gt; w</p>\r\n"},
      {"{\\rtf1\\ansi <br>}", "<p>&lt;br&gt;</p>\r\n"},
      {"{\\rtf1\\ansi {\\b bold} and {\\i italic}}", "<p>bold and italic</p>\r\n"},
      {"{\\rtf1\\ansi }", "<p></p>\r\n"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::string html = wordserver::HtmlFromRtf(c.rtf);
    // Compares the whole page, CRLF line ends included, so any change to the frame that
    // HtmlFromRtf writes has to be made here as well.
    EXPECT_EQ(html, std::string("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n") +
                        wordserver::kGeneratorMark + "\r\n</head>\r\n<body>\r\n" + c.body +
                        "</body>\r\n</html>\r\n")
        << c.rtf;
  }
}

}  // namespace
