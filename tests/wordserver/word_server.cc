/*
 * Plays the part of a word processor's automation server for tests: clients open RTF files, save
 * them as HTML pages and close them, and the calls they make are written to a log. A class factory
 * creates the application object, which owns the document collection, which in turn keeps one
 * reference to each document it opened. Calls arrive at a shared dispatch base that checks and
 * logs them, then hands them to the object's own Call. Environment variables name the log and
 * choose failures to simulate. A global count of live objects triggers the stop handler, so that
 * handler has to be set before clients connect.
 */
#include "tests/wordserver/word_server.h"

#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "rtf/plain_text.h"

namespace wordserver {

const CLSID kClassId = {
    0x23f83e42, 0xcf75, 0x4c81, {0xaf, 0x92, 0x3b, 0x1a, 0xfe, 0x65, 0xf7, 0xc0}};
const char kProgId[] = "Word.Application";
const char kGeneratorMark[] = "<meta name=\"generator\" content=\"kyx test word server\">";

namespace {

const int kHtmlFormat = 8;
// Must spell the same GUID as kClassId, because the registry keys are built from this text.
const char kClassIdText[] = "{23F83E42-CF75-4C81-AF92-3B1AFE65F7C0}";

void (*g_stop)() = nullptr;
// Counts Automation objects only; class factories are not included.
LONG g_live = 0;

void Stop() {
  if (g_stop) g_stop();
}

// Gives an empty string when the variable is unset, empty or too long. For a value that does not
// fit, the API returns the size it needs, which the upper bound rejects.
std::string Env(const char* name) {
  char buffer[4096];
  DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// Needs a real BSTR, because SysStringLen reads the length stored in front of the text; a null
// BSTR counts as empty. The first conversion call only measures, the second fills the string.
std::string Narrow(BSTR text) {
  int len = static_cast<int>(SysStringLen(text));
  // WideCharToMultiByte treats a zero length as an error, so empty text has to leave here.
  if (len == 0) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, len, &out[0], n, nullptr, nullptr);
  return out;
}

// Replaces the contents of bytes, but leaves them untouched when the file cannot be opened.
bool ReadFileBytes(const std::string& path, std::string* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, n);
  std::fclose(f);
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may reach the disk only on closing, so a failing fclose counts as a failed
  // write. It comes first in the condition so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

// "bstr:text", "i4:8", "bool:false"; "ref " in front of a value passed by
// reference.
std::string Describe(const VARIANT& in) {
  VARIANT v;
  VariantInit(&v);
  std::string prefix;
  if (V_VT(&in) & VT_BYREF) {
    prefix = "ref ";
    // Follows the reference and copies the value behind it, so a string passed by reference is
    // logged as "ref bstr:..." rather than as a bare type number.
    if (FAILED(VariantCopyInd(&v, const_cast<VARIANT*>(&in))))
      return "ref vt" + std::to_string(V_VT(&in));
  } else if (FAILED(VariantCopy(&v, const_cast<VARIANT*>(&in)))) {
    return "vt" + std::to_string(V_VT(&in));
  }
  std::string text;
  switch (V_VT(&v)) {
    case VT_EMPTY: text = "empty"; break;
    case VT_NULL: text = "null"; break;
    case VT_BSTR: text = "bstr:" + Narrow(V_BSTR(&v)); break;
    case VT_I4: text = "i4:" + std::to_string(V_I4(&v)); break;
    case VT_I2: text = "i2:" + std::to_string(V_I2(&v)); break;
    case VT_BOOL: text = V_BOOL(&v) ? "bool:true" : "bool:false"; break;
    case VT_DISPATCH: text = "dispatch"; break;
    // Other types show only their number; a double, VT_R8, becomes "vt5".
    default: text = "vt" + std::to_string(V_VT(&v)); break;
  }
  VariantClear(&v);
  return prefix + text;
}

// Joins the names of the flags that are set. Some clients ask for a method and a property get in
// one call, which gives "method+get".
std::string KindText(WORD kind) {
  static const struct {
    WORD flag;
    const char* name;
  } kKinds[] = {{DISPATCH_METHOD, "method"},
                {DISPATCH_PROPERTYGET, "get"},
                {DISPATCH_PROPERTYPUT, "put"},
                {DISPATCH_PROPERTYPUTREF, "putref"}};
  std::string text;
  for (const auto& k : kKinds)
    if (kind & k.flag) text += (text.empty() ? "" : "+") + std::string(k.name);
  return text.empty() ? "none" : text;
}

// The positional arguments of one call, the first one first, converted the
// way automation servers convert (so the log, not the conversion, shows
// what type the caller sent).
class Args {
 public:
  explicit Args(const DISPPARAMS* params) : p_(params) {}
  UINT Count() const { return p_->cArgs; }
  // An exact match: optional arguments do not exist here, so a missing or extra one fails the
  // call.
  HRESULT Expect(UINT count) const { return Count() == count ? S_OK : DISP_E_BADPARAMCOUNT; }
  HRESULT String(UINT i, std::string* out) const {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &At(i), 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
    *out = Narrow(V_BSTR(&v));
    VariantClear(&v);
    return S_OK;
  }
  HRESULT Int(UINT i, int* out) const {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &At(i), 0, VT_I4))) return DISP_E_TYPEMISMATCH;
    *out = V_I4(&v);
    return S_OK;
  }
  HRESULT Bool(UINT i, bool* out) const {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &At(i), 0, VT_BOOL))) return DISP_E_TYPEMISMATCH;
    *out = V_BOOL(&v) != VARIANT_FALSE;
    return S_OK;
  }
  std::string Described() const {
    std::string text;
    for (UINT i = 0; i < Count(); ++i) text += "\t" + Describe(At(i));
    return text;
  }

 private:
  // DISPPARAMS stores arguments last to first. With two arguments, At(0) reads rgvarg[1] and At(1)
  // reads rgvarg[0]. The index must be below Count(), so callers run Expect first.
  VARIANT& At(UINT i) const { return p_->rgvarg[p_->cArgs - 1 - i]; }
  const DISPPARAMS* p_;
};

// Hands the caller a reference of its own. Without a result slot no reference is added, since
// nobody could release it.
HRESULT ReturnObject(IDispatch* object, VARIANT* result) {
  if (result) {
    object->AddRef();
    V_VT(result) = VT_DISPATCH;
    V_DISPATCH(result) = object;
  }
  return S_OK;
}

// IDispatch by a table of member names (DISPID = position + 1, names
// matched without regard to case, as automation does); every Invoke is
// logged with its outcome.
class Automation : public IDispatch {
 public:
  // The table is not copied, so it must outlive the object, and count must equal its length.
  Automation(std::string name, const wchar_t* const* members, int count)
      : name_(std::move(name)), members_(members), count_(count) {
    InterlockedIncrement(&g_live);
  }
  // Runs after the derived destructor, so an Application has already released its Documents when
  // it gives up its own place in the count. The object that brings the count to zero stops the
  // server.
  virtual ~Automation() {
    if (InterlockedDecrement(&g_live) == 0) Stop();
  }
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    // Zero tells clients there is no type information, so they have to look members up by name.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
  // Succeeds only for one known name. Names after the first would be argument names, and asking
  // for them fails the lookup even when the member itself exists. Failed lookups are logged,
  // successful ones are not.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count < 1) return E_INVALIDARG;
    ids[0] = DISPID_UNKNOWN;
    for (int i = 0; i < count_; ++i)
      if (_wcsicmp(names[0], members_[i]) == 0) ids[0] = i + 1;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;  // no named arguments
    if (ids[0] != DISPID_UNKNOWN && count == 1) return S_OK;
    // Narrow takes its length from the BSTR prefix, which a plain wide string does not have.
    BSTR name = SysAllocString(names[0]);
    Log(name_ + "\t" + Narrow(name) + "\tunknown name");
    SysFreeString(name);
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override {
    // These two rejections return before a log line is built, so they leave no trace in the log.
    if (id < 1 || id > count_) return DISP_E_MEMBERNOTFOUND;
    if (!params) return E_INVALIDARG;
    Args args(params);
    BSTR member = SysAllocString(members_[id - 1]);
    // The arguments are described before the call runs, and the outcome is added afterwards. A
    // save may log "Document1", "SaveAs", "method", "bstr:out.htm", "i4:8" and "ok", separated by
    // tabs.
    std::string line = name_ + "\t" + Narrow(member) + "\t" + KindText(kind) + args.Described();
    SysFreeString(member);
    // The slot is treated as uninitialised memory: it is set to empty without freeing anything, so
    // Call only has to fill it in when there is a value.
    if (result) VariantInit(result);
    HRESULT hr;
    // A property put names its value DISPID_PROPERTYPUT; nothing else may
    // pass named arguments.
    bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (put ? params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT
            : params->cNamedArgs != 0)
      hr = put ? DISP_E_PARAMNOTFOUND : DISP_E_NONAMEDARGS;
    else
      hr = Call(id, kind, args, result);
    Log(line + (SUCCEEDED(hr) ? "\tok" : "\terror"));
    return hr;
  }

 protected:
  static bool Gets(WORD kind) { return (kind & DISPATCH_PROPERTYGET) != 0; }
  static bool Calls(WORD kind) { return (kind & DISPATCH_METHOD) != 0; }
  // Invoke guarantees that id lies between 1 and the member count and that named arguments have
  // been checked. The result may be null. Implementations check the kind of call and the argument
  // count themselves.
  virtual HRESULT Call(DISPID id, WORD kind, const Args& args, VARIANT* result) = 0;

 private:
  // Starts at one: whoever creates the object owns that reference and must release it.
  LONG refs_ = 1;
  std::string name_;
  const wchar_t* const* members_;
  int count_;
};

const wchar_t* const kDocumentMembers[] = {L"SaveAs", L"Close"};
// Has to follow the order of the table above, because a DISPID is the position in it plus one.
enum { kSaveAs = 1, kClose };

// Remembers only the path of its RTF file, not the contents. Close marks it closed, after which
// every member reports DISP_E_MEMBERNOTFOUND, though the object lives on while references remain.
class Document : public Automation {
 public:
  Document(int number, std::string rtfPath)
      : Automation("Document" + std::to_string(number), kDocumentMembers, 2),
        rtfPath_(std::move(rtfPath)) {}
  bool open() const { return open_; }

 protected:
  HRESULT Call(DISPID id, WORD kind, const Args& args, VARIANT*) override {
    if (!Calls(kind) || !open_) return DISP_E_MEMBERNOTFOUND;
    HRESULT hr;
    if (id == kClose) {
      int saveChanges = 0;
      // The argument must be present and convert to an integer, but its value does not change the
      // outcome.
      if (FAILED(hr = args.Expect(1)) || FAILED(hr = args.Int(0, &saveChanges))) return hr;
      open_ = false;
      return S_OK;
    }
    std::string page, rtf;
    int format = 0;
    if (FAILED(hr = args.Expect(2)) || FAILED(hr = args.String(0, &page)) ||
        FAILED(hr = args.Int(1, &format)))
      return hr;
    // Tested before any file is touched, so a simulated failure leaves no page behind.
    if (format != kHtmlFormat || Switches::Current().Fails("SaveAs", page)) return E_FAIL;
    // The source is read again on each save, so it must still exist then, and the page shows what
    // it holds at that moment.
    if (!ReadFileBytes(rtfPath_, &rtf)) return STG_E_FILENOTFOUND;
    return WriteFileBytes(page, HtmlFromRtf(rtf)) ? S_OK : STG_E_ACCESSDENIED;
  }

 private:
  std::string rtfPath_;
  bool open_ = true;
};

const wchar_t* const kDocumentsMembers[] = {L"Open"};

class Documents : public Automation {
 public:
  Documents() : Automation("Documents", kDocumentsMembers, 1) {}
  ~Documents() override {
    // Drops only the collection's own references; a document that a client still holds survives.
    for (Document* d : documents_) d->Release();
  }
  // The document opened last of those still open, or nullptr.
  Document* Active() const {
    // Searches from the newest back. After opening three documents and closing the third, the
    // second is returned. The pointer is borrowed, with no reference added.
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it)
      if ((*it)->open()) return *it;
    return nullptr;
  }

 protected:
  HRESULT Call(DISPID, WORD kind, const Args& args, VARIANT* result) override {
    if (!Calls(kind)) return DISP_E_MEMBERNOTFOUND;
    std::string path, bytes;
    HRESULT hr;
    if (FAILED(hr = args.Expect(1)) || FAILED(hr = args.String(0, &path))) return hr;
    // Reading comes before the failure switch, so a missing file reports STG_E_FILENOTFOUND even
    // when Open is set to fail.
    if (!ReadFileBytes(path, &bytes)) return STG_E_FILENOTFOUND;
    // The subject holds both path and contents, so a test can pick the failing file by either.
    if (Switches::Current().Fails("Open", path + "\n" + bytes)) return E_FAIL;
    // Numbers grow with each successful open and are not reused after a close, which keeps log
    // names distinct within one collection. The first reference belongs to the list; ReturnObject
    // adds one for the client.
    Document* document = new Document(++opened_, path);
    documents_.push_back(document);
    return ReturnObject(document, result);
  }

 private:
  std::vector<Document*> documents_;  // one reference each
  int opened_ = 0;
};

const wchar_t* const kApplicationMembers[] = {L"Visible", L"Documents", L"ActiveDocument", L"Quit"};
enum { kVisible = 1, kDocuments, kActiveDocument, kQuit };

class Application : public Automation {
 public:
  explicit Application(bool visible)
      : Automation("Application", kApplicationMembers, 4),
        visible_(visible),
        documents_(new Documents) {}
  ~Application() override { documents_->Release(); }

 protected:
  HRESULT Call(DISPID id, WORD kind, const Args& args, VARIANT* result) override {
    HRESULT hr;
    switch (id) {
      case kVisible:
        // A put is recognised first; its new value is the only positional argument, At(0).
        if (kind & DISPATCH_PROPERTYPUT) {
          if (FAILED(hr = args.Expect(1))) return hr;
          return args.Bool(0, &visible_);
        }
        if (!Gets(kind)) return DISP_E_MEMBERNOTFOUND;
        if (FAILED(hr = args.Expect(0))) return hr;
        if (result) {
          V_VT(result) = VT_BOOL;
          V_BOOL(result) = visible_ ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
      case kDocuments:
      case kActiveDocument: {
        if (!Gets(kind)) return DISP_E_MEMBERNOTFOUND;
        if (FAILED(hr = args.Expect(0))) return hr;
        IDispatch* object =
            id == kDocuments ? static_cast<IDispatch*>(documents_) : documents_->Active();
        if (!object) return E_FAIL;  // no document is open
        return ReturnObject(object, result);
      }
      case kQuit:
        if (!Calls(kind)) return DISP_E_MEMBERNOTFOUND;
        if (FAILED(hr = args.Expect(0))) return hr;
        Stop();  // the process ends once this call has returned
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  bool visible_;
  Documents* documents_;  // one reference
};

class ClassFactory : public IClassFactory {
 public:
  virtual ~ClassFactory() = default;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Compares the member name alone, so the failIf text plays no part in this failure.
    if (Switches::Current().failAt == "create") {
      Log("ClassFactory\tCreateInstance\terror");
      if (LiveObjects() == 0) Stop();  // nobody will come back to this process
      return E_FAIL;
    }
    // Starts with one reference held here. QueryInterface adds the client's, and the Release below
    // drops ours, which destroys the application if the interface was refused.
    IDispatch* application = NewApplication(false);
    HRESULT hr = application->QueryInterface(iid, out);
    application->Release();
    Log(std::string("ClassFactory\tCreateInstance\t") + (SUCCEEDED(hr) ? "ok" : "error"));
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  LONG refs_ = 1;
};

bool SetDefaultValue(const std::string& key, const std::string& value) {
  HKEY h;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // A null value name sets the key's default value. The size includes the terminating zero, as
  // REG_SZ data should.
  LONG rc = RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

}  // namespace

// Reads the environment afresh on each call, so a change inside the process takes effect at the
// next use.
Switches Switches::Current() {
  return {Env("KYX_WORDSERVER_LOG"), Env("KYX_WORDSERVER_FAIL"), Env("KYX_WORDSERVER_FAIL_IF")};
}

bool Switches::Fails(const char* member, const std::string& subject) const {
  // An empty failIf matches every subject. With failAt "SaveAs" and failIf "b.htm", saving to
  // "b.htm" fails while "a.htm" succeeds. Both comparisons are case-sensitive.
  return failAt == member && (failIf.empty() || subject.find(failIf) != std::string::npos);
}

void Log(const std::string& line) {
  std::string file = Switches::Current().logFile;
  if (file.empty()) return;
  // Opened for appending and closed again for each line, so earlier lines are kept and nothing
  // waits in a buffer if the process ends.
  FILE* f = std::fopen(file.c_str(), "ab");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

std::string HtmlFromRtf(const std::string& rtf) {
  std::string text = rtf::RtfToPlainText(rtf), body;
  size_t start = 0;
  // The "<=" gives text ending in a line break a last empty paragraph, and empty text a single
  // one. For "a\r\nb", size 4, start goes 0, 3, 6 and two paragraphs result.
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    body += "<p>";
    for (size_t i = start; i < end; ++i) {
      switch (text[i]) {
        case '&': body += "&amp;"; break;
        case '<': body += "&lt;"; break;
        case '>': body += "&gt;"; break;
        case '"': body += "&quot;"; break;
        default: body += text[i];
      }
    }
    body += "</p>\r\n";
    // Skips the two characters of the break; after the last line it lands beyond the size, which
    // ends the loop.
    start = end + 2;
  }
  return std::string("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n") + kGeneratorMark +
         "\r\n</head>\r\n<body>\r\n" + body + "</body>\r\n</html>\r\n";
}

// A null handler turns stopping into a no-op.
void SetStopHandler(void (*handler)()) { g_stop = handler; }

// The caller owns the one reference. The new application counts as two live objects, itself and
// its Documents.
IDispatch* NewApplication(bool visible) { return new Application(visible); }
IClassFactory* NewClassFactory() { return new ClassFactory; }
// Exchanging zero for zero changes nothing, but reads the counter atomically.
long LiveObjects() { return InterlockedCompareExchange(&g_live, 0, 0); }

bool RegisterServer(const std::string& exePath) {
  std::string clsid = std::string("CLSID\\") + kClassIdText;
  // Stops at the first key that cannot be written; keys written before it stay until
  // UnregisterServer removes them.
  return SetDefaultValue(kProgId, "Kyx test word server") &&
         SetDefaultValue(std::string(kProgId) + "\\CLSID", kClassIdText) &&
         SetDefaultValue(clsid, "Kyx test word server") &&
         SetDefaultValue(clsid + "\\LocalServer32", "\"" + exePath + "\"") &&
         SetDefaultValue(clsid + "\\ProgID", kProgId);
}

bool UnregisterServer() {
  bool ok = true;
  for (std::string key : {std::string(kProgId), std::string("CLSID\\") + kClassIdText}) {
    // Deletes the key with everything below it. The second key is tried even if the first fails,
    // and a key that is already gone counts as success, so calling this twice does no harm.
    LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    ok = ok && (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND);
  }
  return ok;
}

}  // namespace wordserver
