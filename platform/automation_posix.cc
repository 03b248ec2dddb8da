// Automation on POSIX: there is no object broker, so OLE "initialises"
// successfully and no program identifier is registered.
#include "platform/automation.h"

namespace platform {

int32_t OleInit() { return 0; }  // S_OK
void OleUninit() {}

bool ProgIdRegistered(const std::string&) { return false; }

std::shared_ptr<AutoObject> AttachRunningObject(const std::string&) { return nullptr; }

std::shared_ptr<AutoObject> CreateAutoObject(const std::string& progId, std::string* error) {
  if (error) *error = "\"" + progId + "\" is not registered (no automation on this system)";
  return nullptr;
}

}  // namespace platform
