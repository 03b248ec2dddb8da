#include "engine/grv_wrapper.h"

#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/mystring.h"
#include "platform/dynlib.h"

namespace {

// Stand-ins for names the engine module lacks. They carry the engine's
// calling convention so that they fit the members' types exactly.
GrvHandle GRV_CALL MissingOpenEx(const char*, uint8_t, int32_t, int32_t) { return 0; }
void GRV_CALL MissingClose(GrvHandle) {}
uint8_t GRV_CALL MissingIsLocked(GrvHandle) { return 0; }
// Serves grv_get_folder and grv_get_file alike, so those two function types must keep the same
// signature.
GrvEntry GRV_CALL MissingGetEntry(GrvHandle, const char*, int32_t) { return 0; }
GrvEntry GRV_CALL MissingFolderGetFile(GrvEntry, const char*, int32_t) { return 0; }
int32_t GRV_CALL MissingSubfolderCount(GrvEntry, int32_t) { return 0; }
uint8_t GRV_CALL MissingEnumEntries(GrvHandle, const char*, GrvEnumCallback, uint8_t, void*) {
  return 0;
}
const char* GRV_CALL MissingGetHint(GrvEntry) { return ""; }
uint32_t GRV_CALL MissingGetAppAttr(GrvEntry) { return 0; }
int32_t GRV_CALL MissingGetTime(void* record16, GrvEntry, int32_t) {
  // Callers read the year from the record whatever the result says.
  if (record16 != nullptr) std::memset(record16, 0, 16);
  return 0;
}
int32_t GRV_CALL MissingExportFile(GrvHandle, const char*, const char*) { return -1; }
int32_t GRV_CALL MissingFileExportTo(GrvEntry, const char*) { return -1; }
const char* GRV_CALL MissingErrorText() { return ""; }

// One row of the binding table: the exported name and how to store what was
// found (or the stand-in) in its member.
struct BindingRow {
  const char* name;
  void (*bind)(TGRV_DllWrapper& wrapper, void* proc);
};

template <class Fn, Fn TGRV_DllWrapper::*Member, Fn StandIn>
void BindMember(TGRV_DllWrapper& wrapper, void* proc) {
  wrapper.*Member = proc != nullptr ? reinterpret_cast<Fn>(proc) : StandIn;
}

#define KYX_BIND(member, standIn) \
  { #member, &BindMember < member##_fn, &TGRV_DllWrapper::member, &standIn> }
#define KYX_BIND_ERROR(member) \
  { #member, &BindMember < grv_error_text_fn, &TGRV_DllWrapper::member, &MissingErrorText> }

// clang-format off
static const BindingRow kBindings[] = {
    KYX_BIND(grv_open_ex, MissingOpenEx),
    KYX_BIND(grv_close, MissingClose),
    KYX_BIND(grv_islocked, MissingIsLocked),
    KYX_BIND(grv_get_folder, MissingGetEntry),
    KYX_BIND(grv_get_file, MissingGetEntry),
    KYX_BIND(grv_folder_getfile, MissingFolderGetFile),
    KYX_BIND(grv_folder_subfoldercount, MissingSubfolderCount),
    KYX_BIND(grv_enum_entries, MissingEnumEntries),
    KYX_BIND(grv_entry_gethint, MissingGetHint),
    KYX_BIND(grv_entry_getappattr, MissingGetAppAttr),
    KYX_BIND(grv_entry_gettime, MissingGetTime),
    KYX_BIND(grv_export_file, MissingExportFile),
    KYX_BIND(grv_file_exportto, MissingFileExportTo),
    KYX_BIND_ERROR(_error_getid),
    KYX_BIND_ERROR(_error_getmsg),
    KYX_BIND_ERROR(_error_getwhere),
    KYX_BIND_ERROR(_error_getparameters),
    KYX_BIND_ERROR(_error_getcomments),
};
// clang-format on

#undef KYX_BIND
#undef KYX_BIND_ERROR

TGRV_DllWrapper* gCurrentBinding = nullptr;
GrvHandle gCurrentTemplPack = 0;

// A getter that returns null is read as an empty text.
std::string SafeText(grv_error_text_fn getter) {
  // The text is copied at once, so the result does not depend on the engine's buffer when the next
  // getter runs.
  const char* text = getter();
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

_TDllLoader::_TDllLoader(platform::ModuleRef module, bool owns) : FModule(module), FOwns(owns) {}

_TDllLoader::~_TDllLoader() {
  if (FOwns && FModule != 0) platform::FreeLibrary(FModule);
}

void* _TDllLoader::Proc(const char* name) const { return platform::GetProcAddress(FModule, name); }

// The members point into the module, so it has to stay loaded for as long as they are called.
TGRV_DllWrapper::TGRV_DllWrapper(platform::ModuleRef module) : _TDllLoader(module, false) {
  for (const BindingRow& row : kBindings) {
    void* proc = Proc(row.name);
    row.bind(*this, proc);
    if (proc != nullptr) ++FBound;
  }
}

std::string UnboundEngineText(const TGRV_DllWrapper& engine) {
  if (engine.BoundCount() > 0) return std::string();
  char handle[32];
  std::snprintf(handle, sizeof handle, "0x%llX", static_cast<unsigned long long>(engine.Module()));
  return std::string("The engine module handle the host gave (grvdll.HINSTANCE=") + handle +
         ") binds none of the " + std::to_string(sizeof kBindings / sizeof kBindings[0]) +
         " storage engine functions the export needs: it is no loaded library, or not the "
         "engine's.";
}

TGRV_DllWrapper* CurrentGrvBinding() { return gCurrentBinding; }
void SetCurrentGrvBinding(TGRV_DllWrapper* binding) { gCurrentBinding = binding; }

GrvHandle CurrentTemplPackHandle() { return gCurrentTemplPack; }
void SetCurrentTemplPackHandle(GrvHandle handle) { gCurrentTemplPack = handle; }

std::string EngineErrorText(const TGRV_DllWrapper& engine) {
  TMyString message(SafeText(engine._error_getmsg));
  message.TrimLeft(wsAll);
  message.TrimRight(wsAll);
  if (message.IsEmpty()) return std::string();

  // The engine's getters are called in this order, once each.
  std::string id = SafeText(engine._error_getid);
  std::string where = SafeText(engine._error_getwhere);
  std::string parameters = SafeText(engine._error_getparameters);
  std::string comments = SafeText(engine._error_getcomments);

  std::string text = message.Str();
  // The id line is written even for an empty id, unlike the blocks below it. Message "Locked" with
  // id "G.Lock" gives "Locked", an empty line and "MsgID=G.Lock".
  text += "\n\nMsgID=" + id;
  if (!where.empty()) text += "\nWhere=" + where;
  if (!parameters.empty()) text += "\n\nParameters:\n" + parameters;
  if (!comments.empty()) text += "\n\nComments=" + comments;
  return text;
}

void ShowEngineError(const TGRV_DllWrapper& engine) {
  std::string text = EngineErrorText(engine);
  if (!text.empty()) ShowMsgBox(text, kMsgError);
}
