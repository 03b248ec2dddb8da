// Locale services on Windows: the user's ANSI code page and date format.
#include "platform/win32.h"

#include "platform/text.h"

namespace platform {

std::string AnsiLowerCase(const std::string& text) {
  std::string out = text;
  if (!out.empty()) CharLowerBuffA(&out[0], static_cast<DWORD>(out.size()));
  return out;
}

bool FormatShortDate(int year, int month, int day, std::string* out) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  // Round trip through a file time: Windows refuses days the month does not
  // have, wine moves them into the next month; both show here.
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft) || !FileTimeToSystemTime(&ft, &st) || st.wYear != year ||
      st.wMonth != month || st.wDay != day) {
    return false;
  }
  char buf[128];
  int n = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, sizeof buf);
  if (n <= 0) return false;
  out->assign(buf, static_cast<size_t>(n - 1));  // n counts the terminator
  return true;
}

// The names browsers know for the ANSI code pages.
std::string PageCharset() {
  struct Charset {
    UINT codePage;
    const char* name;
  };
  // clang-format off
  static const Charset kCharsets[] = {
      {874, "windows-874"},   {932, "shift_jis"},     {936, "gbk"},
      {949, "euc-kr"},        {950, "big5"},          {1250, "windows-1250"},
      {1251, "windows-1251"}, {1252, "windows-1252"}, {1253, "windows-1253"},
      {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
      {1257, "windows-1257"}, {1258, "windows-1258"}, {20866, "koi8-r"},
      {21866, "koi8-u"},      {28591, "iso-8859-1"},  {28592, "iso-8859-2"},
      {28605, "iso-8859-15"}, {54936, "gb18030"},     {65001, "utf-8"},
  };
  // clang-format on
  UINT acp = GetACP();
  for (const Charset& c : kCharsets) {
    if (c.codePage == acp) return c.name;
  }
  return "windows-1252";
}

}  // namespace platform
