// wordserver.exe, the stand-in word processor of the tests (word_server.h).
//   /regserver     registers it as "Word.Application" (classes root)
//   /unregserver   removes that registration
//   -Embedding     started by COM: offers the class factory until the
//                  application is told to "Quit" or the last object goes
//   /running       started by a test as a user would start it: registers a
//                  visible application as the running object and serves it
//                  until "Quit"
// A server that hears nothing for two minutes ends anyway, so that a failed
// test leaves no process behind in its wine prefix.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

#include "tests/wordserver/word_server.h"

namespace {

const UINT kIdleLimitMs = 120000;
// How long the loop goes on after the server was told to stop: COM sends the
// answer to the call that stopped it ("Quit", or the last Release) from
// another thread once the call has returned here, and a process that ended
// at once could cut that answer off.
const UINT kLingerMs = 500;

DWORD g_classCookie = 0, g_activeCookie = 0;
bool g_stopped = false;

void CALLBACK EndLoop(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

// Takes the server off the books at once, so that no new client reaches a
// process on its way out, and ends the message loop a little later.
void StopServing() {
  if (g_stopped) return;
  g_stopped = true;
  if (g_activeCookie) RevokeActiveObject(g_activeCookie, nullptr);
  if (g_classCookie) CoRevokeClassObject(g_classCookie);
  g_activeCookie = g_classCookie = 0;
  SetTimer(nullptr, 0, kLingerMs, &EndLoop);
}

void CALLBACK IdleLimit(HWND, UINT, UINT_PTR, DWORD) {
  wordserver::Log("Server\ttimeout");
  StopServing();
}

int Serve(const std::string& how, bool running) {
  wordserver::Log("Server\tstart\t" + how);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  wordserver::SetStopHandler(&StopServing);
  IDispatch* application = nullptr;
  HRESULT hr;
  if (running) {
    application = wordserver::NewApplication(true);
    hr = RegisterActiveObject(application, wordserver::kClassId, ACTIVEOBJECT_STRONG,
                              &g_activeCookie);
  } else {
    IClassFactory* factory = wordserver::NewClassFactory();
    hr = CoRegisterClassObject(wordserver::kClassId, factory, CLSCTX_LOCAL_SERVER,
                               REGCLS_MULTIPLEUSE, &g_classCookie);
    factory->Release();  // COM holds it while it is registered
  }
  wordserver::Log(std::string("Server\t") + (SUCCEEDED(hr) ? "registered" : "not registered"));
  if (SUCCEEDED(hr)) {
    SetTimer(nullptr, 0, kIdleLimitMs, &IdleLimit);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  StopServing();
  if (application) application->Release();
  CoUninitialize();
  wordserver::Log("Server\texit");
  return SUCCEEDED(hr) ? 0 : 1;
}

bool Is(const std::string& arg, const char* name) {
  return arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') && _stricmp(arg.c_str() + 1, name) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string arg = argc > 1 ? argv[1] : "";
  if (Is(arg, "regserver") || Is(arg, "unregserver")) {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    bool ok = Is(arg, "regserver") ? n > 0 && n < sizeof exe && wordserver::RegisterServer(exe)
                                   : wordserver::UnregisterServer();
    if (!ok) std::fprintf(stderr, "wordserver: %s failed\n", arg.c_str());
    return ok ? 0 : 1;
  }
  if (Is(arg, "embedding") || Is(arg, "running")) return Serve(arg, Is(arg, "running"));
  std::fprintf(stderr, "usage: wordserver /regserver | /unregserver | -Embedding | /running\n");
  return 2;
}
