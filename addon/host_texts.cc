/*
 * Formats the host's texts from fixed tables and copies them into memory the host owns.
 * Registration walks the menu table in order and passes each row to FormatMenuEntry, which numbers
 * it from the shared counter and moves the counter on, so building the text twice gives two
 * different texts. Copying is a separate step: a text cut to a short buffer has still used up its
 * numbers.
 */
#include "addon/host_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/mystring.h"

namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 5;
const char kVersionSuffix[] = "";

// clang-format off
static const char* const kDescriptionTail[] = {
    "Copyright (C) 2024 The Webloom team.\r\n",
    "Distributed as is, without warranty of any kind.\r\n",
    "\r\n",
    "------ Key Features ------\r\n",
    "Convert Tessaly .kyx databases into Webloom and webpages.\r\n",
};
// clang-format on

struct MenuRow {
  int8_t popmenu;
  const char* caption;
  const char* hint;
  const char* procname;
  const char* localeid;
  const char* shortcut;
  int32_t menupos;
};

// clang-format off
static const MenuRow kMenu[] = {
    {6, "-", "", "", "", "", -1},
    {6, "Webloom ...", "Convert .kyx database into Webloom and webpages",
     "_tsq_addon_kyx2webloom", "Menu_ExportToWebloom", "", -1},
};
// clang-format on

const char kMenuEntryFormat[] =
    "\nmenu[%d].popmenu=%d\nmenu[%d].caption=%s\nmenu[%d].hint=%s\nmenu[%d].procname=%s"
    "\nmenu[%d].localeid=%s\nmenu[%d].shortcut=%s\nmenu[%d].menupos=%d";

const char kResultFormat[] = "refresh.how=%d";

// The number the next entry will get.
int32_t gMenuCounter = 0;

}  // namespace

std::string AddonDescription() {
  std::string text = FormatText("Webloom Ver %d.%d%s for Tessaly 4.70+\r\n", kVersionMajor,
                                kVersionMinor, kVersionSuffix);
  for (const char* line : kDescriptionTail) text += line;
  return text;
}

std::string FormatMenuEntry(int8_t popmenu, const std::string& caption, const std::string& hint,
                            const std::string& procname, const std::string& localeid,
                            const std::string& shortcut, int32_t menupos) {
  const int n = gMenuCounter;
  // The format repeats the index before each of the seven values, so n is passed seven times and
  // the argument order must follow the format. Captions and hints are arguments, never formats, so
  // a "%" in them comes out unchanged.
  std::string entry = FormatText(kMenuEntryFormat, n, static_cast<int>(popmenu), n, caption.c_str(),
                                 n, hint.c_str(), n, procname.c_str(), n, localeid.c_str(), n,
                                 shortcut.c_str(), n, menupos);
  // Wraps like the host's signed 32-bit counter instead of overflowing.
  gMenuCounter = static_cast<int32_t>(static_cast<uint32_t>(gMenuCounter) + 1u);
  return entry;
}

int32_t MenuEntryCounter() { return gMenuCounter; }

std::string MenuRegistrationText() {
  std::string text;
  for (const MenuRow& row : kMenu) {
    text += FormatMenuEntry(row.popmenu, row.caption, row.hint, row.procname, row.localeid,
                            row.shortcut, row.menupos);
  }
  return text;
}

void CopyToHostBuffer(const std::string& text, char* buffer, int length) {
  if (buffer == nullptr || length < 1) return;
  // The length check above must come first: length 0 would make the unsigned subtraction wrap to a
  // huge count. Length 10 copies at most nine characters, length 1 only leaves room for the
  // terminator.
  const size_t count = std::min<size_t>(text.size(), static_cast<size_t>(length) - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

void WriteExportResult(char* result) {
  if (result == nullptr) return;
  const std::string text = FormatText(kResultFormat, 0);
  // No length comes with result, so a longer format would also need more room from the host.
  std::memcpy(result, text.c_str(), text.size() + 1);
}
