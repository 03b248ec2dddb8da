// Automation on Windows: late binding through IDispatch. Names are looked
// up with GetIDsOfNames on every call, arguments go in as VARIANTs in
// reverse order, an object result comes back wrapped in its own AutoObject.
// Every interface, string and VARIANT is released by its holder.
#include "platform/win32.h"

#include <ole2.h>
#include <oleauto.h>

#include <cstdio>

#include "platform/automation.h"

namespace platform {
namespace {

// The first call only measures and the second fills the string. The length is passed explicitly,
// so no terminator is counted: "Item" gives n = 4 in a single-byte code page. Empty input leaves
// early because MultiByteToWideChar treats a length of 0 as an error.
std::wstring Widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// Takes the length from the BSTR itself, so embedded zero characters survive; SysStringLen gives 0
// for a null BSTR, which comes back as "". Characters the ANSI code page lacks are replaced by its
// default character.
std::string Narrow(BSTR b) {
  int len = static_cast<int>(SysStringLen(b));
  if (len == 0) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, b, len, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, b, len, &s[0], n, nullptr, nullptr);
  return s;
}

// Holds at most one reference and releases it on every early return. Copying is deleted because
// two holders would release the same reference twice.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  // For calls that store a new interface pointer: whatever was held is released first, since the
  // callee overwrites the slot.
  T** Out() {
    Reset();
    return &p_;
  }
  T* get() const { return p_; }
  // Hands the reference to the caller without releasing it; the destructor then finds null and
  // does nothing.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* p_ = nullptr;
};

// VARIANTs that are cleared when the holder goes.
class Variants {
 public:
  // VariantInit makes each element VT_EMPTY, so the destructor can clear elements that were never
  // filled.
  explicit Variants(size_t n) : v_(n) {
    for (VARIANT& x : v_) VariantInit(&x);
  }
  ~Variants() {
    for (VARIANT& x : v_) VariantClear(&x);
  }
  Variants(const Variants&) = delete;
  Variants& operator=(const Variants&) = delete;
  VARIANT* data() { return v_.empty() ? nullptr : v_.data(); }
  VARIANT& operator[](size_t i) { return v_[i]; }
  size_t size() const { return v_.size(); }

 private:
  std::vector<VARIANT> v_;
};

// Gives, for example, looking up "Foo.Bar" failed (0x800401F3). The code needs 10 characters and a
// terminator, which fits the 16 bytes.
std::string HresultText(const char* what, const std::string& progId, HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string(what) + " \"" + progId + "\" failed (" + code + ")";
}

class DispatchObject : public AutoObject {
 public:
  explicit DispatchObject(IDispatch* d) : d_(d) {}  // takes over one reference
  // Releases without a null check, so the constructor must be given a non-null pointer; the places
  // that build one do so only after a successful call.
  ~DispatchObject() override { d_->Release(); }
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  IDispatch* dispatch() const { return d_; }

  bool GetProperty(const std::string& name, AutoValue* result) override {
    return Invoke(name, DISPATCH_PROPERTYGET, {}, result);
  }
  bool PutProperty(const std::string& name, const AutoValue& value) override {
    return Invoke(name, DISPATCH_PROPERTYPUT, {value}, nullptr);
  }
  bool CallMethod(const std::string& name, const std::vector<AutoValue>& args,
                  AutoValue* result) override {
    // As late-bound callers do: a call that wants a result may also reach a
    // property with arguments ("Item").
    return Invoke(name, result ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD, args,
                  result);
  }

 private:
  // Writes *result only on success. A false return covers an unknown name, an argument that cannot
  // be converted and an error from the server alike.
  bool Invoke(const std::string& name, WORD kind, const std::vector<AutoValue>& args,
              AutoValue* result) {
    std::wstring wide = Widen(name);
    LPOLESTR names[] = {&wide[0]};
    DISPID id = 0;
    if (FAILED(d_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
    Variants in(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      // IDispatch wants the last argument first: for ("name", 42), in[0] is 42 and in[1] is
      // "name". If one fails to convert, the holder clears those already filled.
      if (!ToVariant(args[args.size() - 1 - i], &in[i])) return false;
    }
    DISPPARAMS params = {in.data(), nullptr, static_cast<UINT>(in.size()), 0};
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put must name its new value with DISPID_PROPERTYPUT. PutProperty passes exactly
    // one argument, so that name belongs to in[0].
    if (kind == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &putId;
      params.cNamedArgs = 1;
    }
    Variants out(1);
    HRESULT hr = d_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params,
                            kind == DISPATCH_PROPERTYPUT ? nullptr : &out[0], nullptr, nullptr);
    if (FAILED(hr)) return false;
    // The out VARIANT is cleared on return, so FromVariant has to copy strings and take its own
    // reference to objects.
    if (result) *result = FromVariant(&out[0]);
    return true;
  }

  // Expects *v freshly initialised: an Empty value just leaves it VT_EMPTY.
  static bool ToVariant(const AutoValue& a, VARIANT* v) {
    switch (a.kind) {
      case AutoValue::Empty: return true;
      case AutoValue::Bool:
        v->vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the bool cannot simply be assigned.
        v->boolVal = a.b ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
      case AutoValue::Int:
        v->vt = VT_I4;
        v->lVal = a.i;
        return true;
      case AutoValue::String: {
        std::wstring w = Widen(a.s);
        v->bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        // The type is set only after the allocation succeeded; until then the VARIANT stays
        // VT_EMPTY and clearing it frees nothing.
        if (v->bstrVal == nullptr) return false;
        v->vt = VT_BSTR;
        return true;
      }
      case AutoValue::Object: {
        // Only objects wrapped by this class have an IDispatch to pass; a null object or another
        // AutoObject implementation makes the call fail.
        auto* obj = dynamic_cast<DispatchObject*>(a.obj.get());
        if (obj == nullptr) return false;
        // VariantClear releases this reference after the call, while obj keeps its own.
        obj->d_->AddRef();
        v->vt = VT_DISPATCH;
        v->pdispVal = obj->d_;
        return true;
      }
    }
    return false;
  }

  static AutoValue FromVariant(VARIANT* v) {
    AutoValue a;
    switch (v->vt) {
      case VT_EMPTY:
      case VT_NULL: return a;
      case VT_BOOL: return AutoValue::FromBool(v->boolVal != VARIANT_FALSE);
      case VT_BSTR: return AutoValue::FromString(Narrow(v->bstrVal));
      case VT_DISPATCH:
      case VT_UNKNOWN: {
        IUnknown* unknown = v->vt == VT_DISPATCH ? v->pdispVal : v->punkVal;
        // QueryInterface adds a reference that the new DispatchObject takes over; the VARIANT's
        // own is released separately. A null pointer or an object without IDispatch comes back as
        // Empty, and the call still counts as successful.
        IDispatch* d = nullptr;
        if (unknown &&
            SUCCEEDED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)))) {
          a.kind = AutoValue::Object;
          a.obj = std::make_shared<DispatchObject>(d);
        }
        return a;
      }
      default: {
        // Numbers of every width come back as one 32-bit integer.
        Variants n(1);
        // Converts into a second VARIANT, leaving the source as it was. A double of 3.7 becomes 4;
        // one of 3000000000 does not fit in VT_I4, so the value comes back Empty.
        if (SUCCEEDED(VariantChangeType(&n[0], v, 0, VT_I4))) return AutoValue::FromInt(n[0].lVal);
        return a;
      }
    }
  }

  IDispatch* d_;
};

bool ClassOf(const std::string& progId, CLSID* clsid) {
  std::wstring w = Widen(progId);
  return SUCCEEDED(CLSIDFromProgID(w.c_str(), clsid));
}

}  // namespace

// Zero or more is success: S_FALSE (1) means OLE was already initialised on this thread. Each
// successful call needs its own OleUninit on the same thread, after the automation objects are
// released.
int32_t OleInit() { return static_cast<int32_t>(OleInitialize(nullptr)); }
void OleUninit() { OleUninitialize(); }

bool ProgIdRegistered(const std::string& progId) {
  CLSID clsid;
  return ClassOf(progId, &clsid);
}

std::shared_ptr<AutoObject> AttachRunningObject(const std::string& progId) {
  CLSID clsid;
  ComRef<IUnknown> unknown;
  ComRef<IDispatch> dispatch;
  // The order matters: unknown is filled only once GetActiveObject has succeeded, and only then is
  // it asked for IDispatch. Any failure gives null without a reason.
  if (!ClassOf(progId, &clsid) || FAILED(GetActiveObject(clsid, nullptr, unknown.Out())) ||
      FAILED(
          unknown.get()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out())))) {
    return nullptr;
  }
  return std::make_shared<DispatchObject>(dispatch.Detach());
}

std::shared_ptr<AutoObject> CreateAutoObject(const std::string& progId, std::string* error) {
  CLSID clsid;
  std::wstring w = Widen(progId);
  // Calls CLSIDFromProgID directly rather than through ClassOf, which would drop the HRESULT the
  // error text needs.
  HRESULT hr = CLSIDFromProgID(w.c_str(), &clsid);
  if (FAILED(hr)) {
    if (error) *error = HresultText("looking up", progId, hr);
    return nullptr;
  }
  ComRef<IDispatch> dispatch;
  // Accepts a server in its own process as well as one loaded as a DLL. *error is written only on
  // failure.
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(dispatch.Out()));
  if (FAILED(hr)) {
    if (error) *error = HresultText("creating", progId, hr);
    return nullptr;
  }
  return std::make_shared<DispatchObject>(dispatch.Detach());
}

}  // namespace platform
