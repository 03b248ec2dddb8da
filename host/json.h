// A small strict JSON reader (RFC 8259) for the manifests of kyx build.
// Strings are bytes: UTF-8 passes through unchanged and "\uXXXX" escapes
// (with surrogate pairs) are encoded as UTF-8. Numbers keep their literal
// text, so that the caller decides what range and form it accepts. Every
// value remembers the line and column (1-based, in bytes) where it starts,
// so that later checks can point at it too.
//
// Refused, with the line and column of the fault: anything but one value
// with white space around it, trailing commas, comments, unescaped control
// characters in strings, bad escapes and lone surrogates, repeated keys in
// one object, nesting deeper than kMaxDepth. A UTF-8 byte order mark at the
// start is skipped.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kyxhost {

// A fault at a place of a text.
class PositionedError : public std::runtime_error {
 public:
  PositionedError(int line, int column, const std::string& message)
      : std::runtime_error(message), line_(line), column_(column) {}
  int line() const { return line_; }
  int column() const { return column_; }
  // "line:column: message"
  std::string Where() const {
    return std::to_string(line_) + ":" + std::to_string(column_) + ": " + what();
  }

 private:
  int line_;
  int column_;
};

namespace json {

constexpr int kMaxDepth = 256;

struct Member;

struct Value {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = kNull;
  bool boolean = false;
  std::string text;  // string bytes, or a number's literal
  std::vector<Value> items;
  std::vector<Member> members;  // in the order of the text
  int line = 1;
  int column = 1;

  // The member of that key, or nullptr.
  const Member* Find(std::string_view key) const;
  [[noreturn]] void Fail(const std::string& message) const {
    throw PositionedError(line, column, message);
  }
};

struct Member {
  std::string key;
  int line = 1;  // where the key starts
  int column = 1;
  Value value;
};

// Throws PositionedError.
Value Parse(std::string_view text);

// Compact text of a value (strings escaped as JSON needs), for messages
// and tests.
std::string Dump(const Value& value);

// A JSON string literal of 8-bit text (bytes from 128 up pass through):
// quotes and backslashes escaped, other control bytes as \u00XX, or, with
// shortEscapes, line feed, carriage return and tab as \n, \r and \t (as
// kyx export's log writes them).
std::string Quote(std::string_view text, bool shortEscapes = false);

const char* KindName(Value::Kind kind);

}  // namespace json
}  // namespace kyxhost
