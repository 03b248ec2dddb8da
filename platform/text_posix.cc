// Locale services on POSIX. Pages and names are UTF-8 here, so only ASCII
// letters are lowered (a byte-wise mapping would break multi-byte letters);
// dates follow the user's LC_TIME (LC_ALL, LC_TIME, LANG as usual).
#include "platform/text.h"

#include <locale.h>
#include <time.h>

#include "textops/ascii.h"

namespace platform {
namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The dates that Windows' SYSTEMTIME accepts.
bool IsValidDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1) return false;
  int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= last;
}

// Day of the week (0 Sunday), which some locales' %x shows.
int WeekDay(int y, int m, int d) {
  static const int kOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + kOffset[m - 1] + d) % 7;
}

}  // namespace

std::string AnsiLowerCase(const std::string& text) { return textops::AsciiLowered(text); }

bool FormatShortDate(int year, int month, int day, std::string* out) {
  if (!IsValidDate(year, month, day)) return false;
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_wday = WeekDay(year, month, day);
  char buf[128];
  size_t n = strftime_l(buf, sizeof buf, "%x", &tm, loc);
  freelocale(loc);
  if (n == 0) return false;
  out->assign(buf, n);
  return true;
}

std::string PageCharset() { return "utf-8"; }

}  // namespace platform
