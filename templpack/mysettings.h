// TMySettings: an ordered list of text lines read and written as key=value
// pairs. The template pack's index text is made of such lines, and any small
// settings text can be.
//
// Line rules. A pair line is: optional leading characters up to and
// including blank (spaces, tabs, line breaks, control characters), a key that
// does not begin with "#", ";" or "=", the first "=", the value. Every other
// line (empty, comment, no "=") stays in the list untouched and matches no
// lookup. The key of a pair line is the text before the first "=" without
// its trailing blanks and control characters; keys compare ignoring ASCII
// case and the first matching line counts. A value read is the text after
// the first "=" without trailing control characters (leading blanks and
// trailing spaces stay). A written line is the key with every blank and
// control character removed, "\t\t=", then the value.
//
// Keys given by callers are cleaned the same way before they are compared,
// so what SetValue writes GetValue finds again. A key that is empty after
// cleaning, begins with "#" or ";", or holds "=", and a value holding a line
// break, could never be read back as written: SetValue refuses them (false,
// nothing changed) rather than writing a line that breaks the list.
//
// The object owns its lines (a TMyStrList); nothing is shared.
#pragma once
#include <cstdint>
#include <string>

#include "base/containers.h"
#include "base/mystring.h"

class TMyStream;

class TMySettings {
 public:
  TMySettings();
  TMySettings(const TMySettings&) = delete;
  TMySettings& operator=(const TMySettings&) = delete;

  // True and the value when a pair line has the key; false (value emptied)
  // when none has it or the key is empty.
  virtual bool GetValue(const char* key, TMyString& value) const;
  // Replaces the first pair line with the key, or appends a new line.
  virtual bool SetValue(const char* key, const char* value);
  virtual void Clear();
  virtual ~TMySettings();
  // The lines joined with "\r\n" (none after the last), written at the
  // stream's position.
  virtual void SaveToStream(TMyStream& stream) const;
  // Clears, then splits everything from the stream's position to its end at
  // "\r\n".
  virtual void LoadFromStream(TMyStream& stream);

  // The compound key section + "." + name (blanks and control characters
  // removed); at least one of the two must be non-empty, else false.
  bool GetSectionValue(const char* section, const char* name, TMyString& value) const;
  bool SetSectionValue(const char* section, const char* name, const char* value);

  // Numbers: written in signed decimal; read with ParseSettingsNumber. False
  // when the key is missing (value untouched).
  bool SetNumber(const char* key, int32_t value);
  bool GetNumber(const char* key, int32_t& value) const;

  // Clears and splits text at separator (TMyStrList::Split rules); returns
  // the number of lines.
  int LoadFromText(const char* text, const char* separator);
  // All lines joined with separator between them, none after the last.
  std::string JoinLines(const char* separator) const;

  // The lines themselves; comment lines may be added directly.
  TMyStrList& Lines() { return FLines; }
  const TMyStrList& Lines() const { return FLines; }

 private:
  // Index of the first pair line whose key is key (already cleaned), or -1.
  int FindPair(const std::string& key) const;

  TMyStrList FLines;
};

// A settings key as it is written: every blank and control character gone.
std::string CleanSettingsKey(const char* key);

// A settings number: after leading blanks and control characters, a text
// longer than two characters that begins "0x" or "0X" followed by at least
// one hexadecimal digit is read as hexadecimal; anything else as decimal
// with an optional sign. Reading stops at the first other character; a text
// without digits gives 0. Values wrap to 32 bits ("0xFFFFFFFF" is -1).
int32_t ParseSettingsNumber(const char* text);
