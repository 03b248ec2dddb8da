// Locale services: the system's ANSI lower-case mapping and the user's short
// date format.
#pragma once
#include <string>

namespace platform {

// Windows: CharLowerBuffA. Linux: ASCII letters only, so UTF-8 bytes stay valid.
std::string AnsiLowerCase(const std::string& text);
// The user's short date format (Windows: GetDateFormatA with DATE_SHORTDATE;
// Linux: the locale's %x). False for an invalid date.
bool FormatShortDate(int year, int month, int day, std::string* out);
// The code page pages are written in: "utf-8" on Linux, "windows-1252" etc.
std::string PageCharset();

}  // namespace platform
