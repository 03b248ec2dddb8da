/*
 * Turns JSON text into a tree of Values by recursive descent, and writes such a tree, or a single
 * string, back as text. Parse builds a Parser for one call; ParseDocument hands the text to
 * ParseValue, which picks a routine by the next byte, and arrays and objects call back into it one
 * level deeper. Everything moves forward through Advance, so that offset, line and column agree
 * whenever a fault is thrown. No routine returns a partial result: the first fault ends the parse
 * as a PositionedError. DumpTo walks the finished tree in the same recursive way and leaves all
 * escaping to Quote.
 */
#include "host/json.h"

#include <cstdio>
#include <unordered_set>

#include "textops/hex.h"
#include "textops/utf8.h"

namespace kyxhost {
namespace json {

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    // The mark's three bytes count as columns, so a value directly behind it starts at column 4.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") Advance(3);
  }

  Value ParseDocument() {
    SkipSpace();
    Value v = ParseValue(0);
    SkipSpace();
    if (pos_ < text_.size()) Fail("unexpected text after the JSON value");
    return v;
  }

 private:
  // Reports the current position, not the start of the value being read, so callers choose the
  // place by what they have consumed: for "[1.]" the fault is at column 4, behind the dot.
  [[noreturn]] void Fail(const std::string& message) const {
    throw PositionedError(line_, column_, message);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // A NUL byte in the text looks the same as the end here; where the difference matters, callers
  // ask AtEnd as well.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  // Stops at the end of the text, so n may be too large. Only a line feed starts a new line, and
  // columns count bytes: a two-byte UTF-8 character moves the column by two.
  void Advance(size_t n = 1) {
    for (size_t i = 0; i < n && pos_ < text_.size(); ++i, ++pos_) {
      if (text_[pos_] == '\n') {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
  }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      Advance();
    }
  }

  void Expect(char c, const char* context) {
    if (Peek() != c) Fail(std::string("expected '") + c + "' " + context);
    Advance();
  }

  Value Start(Value::Kind kind) const {
    Value v;
    v.kind = kind;
    v.line = line_;
    v.column = column_;
    return v;
  }

  // The outermost value has depth 0 and containers pass depth + 1, so 257 nested brackets are
  // accepted and the 258th is refused. The limit bounds the recursion here, and with it that of
  // DumpTo over a parsed tree.
  Value ParseValue(int depth) {
    if (depth > kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    switch (Peek()) {
      case '{': return ParseObject(depth);
      case '[': return ParseArray(depth);
      case '"': {
        Value v = Start(Value::kString);
        v.text = ParseString();
        return v;
      }
      case 't':
      case 'f':
      case 'n': return ParseWord();
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ParseNumber();
        if (AtEnd()) Fail("unexpected end of the text; expected a value");
        Fail("expected a value (object, array, string, number, true, false or null)");
    }
  }

  Value ParseWord() {
    static const struct {
      const char* word;
      Value::Kind kind;
      bool boolean;
    } kWords[] = {{"true", Value::kBool, true},
                  {"false", Value::kBool, false},
                  {"null", Value::kNull, false}};
    for (const auto& w : kWords) {
      std::string_view word(w.word);
      // Looks one byte past the word so that "nulls" is refused as a whole word at its start. A
      // digit there, as in "true1", gets through and is refused by the caller as unexpected text.
      char next = pos_ + word.size() < text_.size() ? text_[pos_ + word.size()] : '\0';
      bool longer = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
      if (text_.substr(pos_, word.size()) == word && !longer) {
        Value v = Start(w.kind);
        v.boolean = w.boolean;
        Advance(word.size());
        return v;
      }
    }
    Fail("unknown word; expected true, false or null");
  }

  Value ParseNumber() {
    Value v = Start(Value::kNumber);
    size_t start = pos_;
    // Consumes a run of digits and tells whether there was at least one, which the integer part,
    // fraction and exponent each need.
    auto digits = [&] {
      size_t before = pos_;
      while (Peek() >= '0' && Peek() <= '9') Advance();
      return pos_ > before;
    };
    if (Peek() == '-') Advance();
    // A leading zero must stand alone: "0.5" and "-0" pass, while "01" is refused at the 1.
    if (Peek() == '0') {
      Advance();
      if (Peek() >= '0' && Peek() <= '9') Fail("numbers do not begin with 0");
    } else if (!digits()) {
      Fail("expected digits");
    }
    if (Peek() == '.') {
      Advance();
      if (!digits()) Fail("expected digits after '.'");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      Advance();
      if (Peek() == '+' || Peek() == '-') Advance();
      if (!digits()) Fail("expected digits in the exponent");
    }
    // The literal is copied, never converted, so no number overflows or loses digits here.
    v.text = std::string(text_.substr(start, pos_ - start));
    return v;
  }

  unsigned ParseHex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      char c = Peek();
      int d = textops::HexDigitValue(c);
      // Digits are consumed one at a time, so the fault points at the first byte that is no
      // hexadecimal digit.
      if (d < 0) Fail("expected four hexadecimal digits after \\u");
      code = code * 16 + static_cast<unsigned>(d);
      Advance();
    }
    return code;
  }

  void ParseUnicodeEscape(std::string& out) {
    unsigned code = ParseHex4();
    if (code >= 0xDC00 && code <= 0xDFFF) Fail("\\u escape of a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") Fail("\\u escape of a high surrogate without its pair");
      Advance(2);
      unsigned low = ParseHex4();
      if (low < 0xDC00 || low > 0xDFFF) Fail("\\u escape of a high surrogate without its pair");
      // Joins ten bits from each half: for D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    textops::AppendUtf8(code, &out);
  }

  // Must be called at an opening quote, which it skips unchecked; it serves both string values and
  // object keys.
  std::string ParseString() {
    static const struct {
      char escape;
      char byte;
    } kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                    {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
    Advance();  // the opening quote
    std::string out;
    for (;;) {
      // Comes before Peek, whose '\0' at the end would otherwise be reported as a control
      // character.
      if (AtEnd()) Fail("unterminated string");
      char c = Peek();
      if (c == '"') {
        Advance();
        return out;
      }
      // Without the cast, bytes from 128 up would be negative where char is signed, and UTF-8 text
      // would be refused.
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail("control character in a string (write it as an escape such as \\n)");
      }
      if (c != '\\') {
        out += c;
        Advance();
        continue;
      }
      Advance();
      char e = Peek();
      if (e == 'u') {
        Advance();
        ParseUnicodeEscape(out);
        continue;
      }
      bool known = false;
      for (const auto& k : kEscapes) {
        if (k.escape == e) {
          out += k.byte;
          known = true;
        }
      }
      // A backslash that ends the text also lands here, and the message then names no character.
      if (!known)
        Fail(std::string("unknown escape \\") + (AtEnd() ? std::string() : std::string(1, e)));
      Advance();
    }
  }

  Value ParseArray(int depth) {
    Value v = Start(Value::kArray);
    Advance();
    SkipSpace();
    // The empty array is settled before the loop, so a ']' at the top of the loop can only follow
    // a comma.
    if (Peek() == ']') {
      Advance();
      return v;
    }
    for (;;) {
      SkipSpace();
      if (Peek() == ']') Fail("trailing comma in an array");
      v.items.push_back(ParseValue(depth + 1));
      SkipSpace();
      if (Peek() == ',') {
        Advance();
        continue;
      }
      Expect(']', "or ',' after an array element");
      return v;
    }
  }

  Value ParseObject(int depth) {
    Value v = Start(Value::kObject);
    Advance();
    SkipSpace();
    if (Peek() == '}') {
      Advance();
      return v;
    }
    // The keys so far, for the repeated-key check in constant time.
    std::unordered_set<std::string> keys;
    for (;;) {
      SkipSpace();
      if (Peek() == '}') Fail("trailing comma in an object");
      if (Peek() != '"') Fail("expected a key (a string in double quotes)");
      Member m;
      // Taken before ParseString moves on, because a repeated key is noticed only after it has
      // been read and must still be reported where it starts.
      m.line = line_;
      m.column = column_;
      m.key = ParseString();
      if (!keys.insert(m.key).second) {
        throw PositionedError(m.line, m.column, "key \"" + m.key + "\" is repeated");
      }
      SkipSpace();
      Expect(':', "after a key");
      SkipSpace();
      m.value = ParseValue(depth + 1);
      v.members.push_back(std::move(m));
      SkipSpace();
      if (Peek() == ',') {
        Advance();
        continue;
      }
      Expect('}', "or ',' after an object member");
      return v;
    }
  }

  // Only a view: the caller's text must outlive the parser, but the Values hold copies and do not
  // depend on it.
  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

void DumpTo(const Value& v, std::string& out) {
  switch (v.kind) {
    case Value::kNull: out += "null"; break;
    case Value::kBool: out += v.boolean ? "true" : "false"; break;
    case Value::kNumber: out += v.text; break;
    case Value::kString: out += Quote(v.text); break;
    case Value::kArray:
      out += '[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ',';
        DumpTo(v.items[i], out);
      }
      out += ']';
      break;
    case Value::kObject:
      out += '{';
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (i) out += ',';
        out += Quote(v.members[i].key);
        out += ':';
        DumpTo(v.members[i].value, out);
      }
      out += '}';
      break;
  }
}

}  // namespace

// Searches from the front and returns the first match; for a value that is no object the list is
// empty and the result nullptr. The pointer leads into this value's members, so it lasts only
// while they stay in place.
const Member* Value::Find(std::string_view key) const {
  for (const Member& m : members) {
    if (m.key == key) return &m;
  }
  return nullptr;
}

Value Parse(std::string_view text) { return Parser(text).ParseDocument(); }

namespace {

struct ShortEscape {
  unsigned char byte;
  const char* escape;
};
const ShortEscape kShortEscapes[] = {{'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}};

}  // namespace

std::string Quote(std::string_view text, bool shortEscapes) {
  std::string out = "\"";
  // Read as unsigned so that bytes from 128 up are not taken for control bytes below.
  for (unsigned char c : text) {
    const char* shortEscape = nullptr;
    for (const ShortEscape& e : kShortEscapes)
      if (shortEscapes && c == e.byte) shortEscape = e.escape;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (shortEscape) {
      out += shortEscape;
    } else if (c < 0x20) {
      // Six characters and the closing NUL need seven bytes.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + '"';
}

std::string Dump(const Value& value) {
  std::string out;
  DumpTo(value, out);
  return out;
}

const char* KindName(Value::Kind kind) {
  // Indexed by the enum's value, so the order must follow Value::Kind, and a new kind needs its
  // name here.
  static const char* const kNames[] = {"null",     "true or false", "a number",
                                       "a string", "an array",      "an object"};
  return kNames[kind];
}

}  // namespace json
}  // namespace kyxhost
