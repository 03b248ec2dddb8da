/*
 * Packs export progress into the two integer parameters of window messages to the host.
 */
#include "webgen/export_run.h"

#include <algorithm>
#include <cstdint>

#include "platform/window.h"

// A negative count goes out as 0; cast to unsigned, -1 would become a huge range.
void TExportRun::SendProgressRange(int steps, const char* status) const {
  platform::SendWindowMessage(MainWindow, ProgressRangeMsg,
                              static_cast<uintptr_t>(std::max(steps, 0)),
                              reinterpret_cast<intptr_t>(status));
}

void TExportRun::SendProgressStep() const {
  platform::SendWindowMessage(MainWindow, ProgressStepMsg, 0, 1);
}
