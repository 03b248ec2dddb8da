/*
 * Takes a command line apart in steps that share args. TakeFlag and TakeOption cut out the first
 * match, and Operands then refuses whatever still looks like an option, so a command takes its
 * options first. An option given twice but taken once therefore ends as unknown. ParseNumber turns
 * text into a number within bounds; failures here are UsageErrors.
 */
#include "host/command.h"

#include <cerrno>
#include <cstdlib>

namespace kyxhost {

bool CommandContext::TakeFlag(const std::string& flag) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == flag) {
      args.erase(it);
      return true;
    }
  }
  return false;
}

bool CommandContext::TakeOption(const std::string& option, std::string* value) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it == option) {
      if (it + 1 == args.end()) throw UsageError(option + " needs a value");
      *value = *(it + 1);
      // The word after the option is its value whatever it looks like, even when it begins with
      // "-".
      args.erase(it, it + 2);
      return true;
    }
    if (it->rfind(option + "=", 0) == 0) {
      *value = it->substr(option.size() + 1);
      args.erase(it);
      return true;
    }
  }
  return false;
}

const std::vector<std::string>& CommandContext::Operands(size_t min, size_t max) {
  for (const std::string& a : args) {
    // A lone "-" passes as an operand, while "-1" is refused.
    if (a.size() > 1 && a[0] == '-' && a != "--") throw UsageError("unknown option '" + a + "'");
  }
  if (args.size() < min) throw UsageError("missing arguments");
  if (args.size() > max) throw UsageError("too many arguments");
  return args;
}

int64_t ParseNumber(const std::string& text, const std::string& what, int64_t min, int64_t max) {
  std::string digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.erase(0, 1);
  }
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.erase(0, 2);
  }
  bool ok = !digits.empty();
  for (char c : digits) {
    bool digit = (c >= '0' && c <= '9') ||
                 (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    ok = ok && digit;
  }
  // strtoull reports overflow through errno but does not clear it on success, so an ERANGE left
  // from before would refuse a good number.
  errno = 0;
  unsigned long long magnitude = ok ? std::strtoull(digits.c_str(), nullptr, base) : 0;
  // Compare magnitudes so that no value outside int64_t is ever formed.
  unsigned long long limit =
      negative ? 0ull - static_cast<unsigned long long>(min) : static_cast<unsigned long long>(max);
  // With min -10 the limit is 10: "-10" passes, "-11" does not. "-0" passes with min 0.
  bool inRange =
      negative ? magnitude == 0 || (min < 0 && magnitude <= limit) : max >= 0 && magnitude <= limit;
  if (!ok || errno == ERANGE || !inRange) {
    throw UsageError(what + " must be a number from " + std::to_string(min) + " to " +
                     std::to_string(max) + " (decimal, or hexadecimal with 0x): " + text);
  }
  // Negating while still unsigned turns the magnitude 2^63 into INT64_MIN without signed overflow.
  return negative ? static_cast<int64_t>(0ull - magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace kyxhost
