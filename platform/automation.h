// Late-bound automation (OLE) as the generator needs it: initialise OLE for
// the thread, find a registered program identifier, attach to its running
// object or create one, get and put properties and call methods by name.
// Windows: IDispatch. Linux: nothing is registered; OleInit succeeds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AutoObject;

struct AutoValue {
  enum Kind { Empty, Bool, Int, String, Object } kind = Empty;
  bool b = false;
  int32_t i = 0;
  std::string s;
  std::shared_ptr<AutoObject> obj;

  static AutoValue FromBool(bool v) {
    AutoValue a;
    a.kind = Bool;
    a.b = v;
    return a;
  }
  static AutoValue FromInt(int32_t v) {
    AutoValue a;
    a.kind = Int;
    a.i = v;
    return a;
  }
  static AutoValue FromString(std::string v) {
    AutoValue a;
    a.kind = String;
    a.s = std::move(v);
    return a;
  }
};

class AutoObject {
 public:
  virtual ~AutoObject() = default;  // releases the reference
  // Each returns false when the call reports a failure.
  virtual bool GetProperty(const std::string& name, AutoValue* result) = 0;
  virtual bool PutProperty(const std::string& name, const AutoValue& value) = 0;
  virtual bool CallMethod(const std::string& name, const std::vector<AutoValue>& args,
                          AutoValue* result) = 0;
};

// OleInitialize(nullptr); the HRESULT as a 32-bit value.
int32_t OleInit();
void OleUninit();

bool ProgIdRegistered(const std::string& progId);  // CLSIDFromProgID succeeds
// The running object of a program identifier, or nullptr.
std::shared_ptr<AutoObject> AttachRunningObject(const std::string& progId);
// A new object; nullptr (and error text) when creation fails.
std::shared_ptr<AutoObject> CreateAutoObject(const std::string& progId, std::string* error);

}  // namespace platform
