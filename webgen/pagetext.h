// What a reader sees of a page, as the search index reads it: the page's
// bytes as characters (UTF-8 or windows-1252), and of an HTML page the text
// after the body tag without tags, comments, scripts and styles, character
// references decoded. Which tags part words and which elements hide their
// content is the table the build makes from webgen/pagerules.txt, the same
// one the pane's script reads pages by. Pages are read a piece at a time
// through a TPageSource: a large note is never held whole.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

class TMyStream;
class TMyOpenReadFile;

namespace searchindex {

// Where a page's bytes come from, a piece at a time.
class TPageSource {
 public:
  virtual ~TPageSource() = default;
  // Up to n bytes into out; 0 at the end.
  virtual size_t Read(char* out, size_t n) = 0;
  virtual void Rewind() = 0;
};

// Bytes in memory (kept by the caller), given at most piece bytes a read
// (0: as much as is asked).
class TStringSource : public TPageSource {
 public:
  explicit TStringSource(const std::string& bytes, size_t piece = 0)
      : FBytes(bytes), FPiece(piece) {}
  size_t Read(char* out, size_t n) override;
  void Rewind() override { FAt = 0; }

 private:
  const std::string& FBytes;
  size_t FPiece, FAt = 0;
};

// A stream read from its start (an open page file).
class TStreamSource : public TPageSource {
 public:
  explicit TStreamSource(TMyStream& stream);
  size_t Read(char* out, size_t n) override;
  void Rewind() override;

 private:
  TMyStream& FStream;
};

// The file at path.
class TFileSource : public TPageSource {
 public:
  explicit TFileSource(const std::string& path);
  ~TFileSource() override;
  size_t Read(char* out, size_t n) override;
  void Rewind() override;

 private:
  std::unique_ptr<TMyOpenReadFile> FFile;
  std::unique_ptr<TStreamSource> FSource;
};

// Receives a page's characters, a run at a time.
class TTextSink {
 public:
  virtual ~TTextSink() = default;
  virtual void Text(const char32_t* text, size_t count) = 0;
};

// Hands each character a reader sees of a page to sink, in order: of an
// HTML page the text after the body tag (all of it when there is none)
// without tags, comments, scripts and styles, character references decoded,
// a blank where a block tag parts words (inline tags do not); of any other
// page every character. White space is passed on as it is. utf8: the bytes
// are UTF-8 (a byte that starts no valid sequence is read as windows-1252),
// else windows-1252.
void ReadPageText(TPageSource& source, bool utf8, bool html, TTextSink& sink);

// Whether a tag (lower case) stands inside a word's run of text, and whether
// an element's content is no text a reader sees.
bool IsInlineTag(const std::string& name);
bool IsHiddenElement(const std::string& name);

// 8-bit page text as code points: UTF-8 when utf8 (a byte that starts no
// valid sequence is read as windows-1252), else windows-1252.
std::u32string DecodePageText(const std::string& bytes, bool utf8);
// The one point where the engine's texts (item titles, attachment names)
// become characters for the index, as the site shows them: their Unicode
// form (from the ANSI code page on Windows), a byte that is no UTF-8 as
// U+FFFD.
std::u32string EngineText(const std::string& bytes);
// What a reader sees of an HTML page (ReadPageText) with every run of white
// space one blank. The page is read piece bytes at a time (0: as pages are
// read).
std::u32string ReadableHtmlText(const std::u32string& html, size_t piece = 0);
// Runs of white space made one blank, trimmed.
std::u32string CollapsedText(const std::u32string& text);

// Collects text with every run of white space (and control characters) one
// blank, none at the start, up to limit characters.
class TCollapsed {
 public:
  explicit TCollapsed(size_t limit) : FLimit(limit) {}
  void Add(char32_t c) {
    if (FText.size() >= FLimit) return;
    if (IsSpace(c) || c < 0x20) {
      if (!FText.empty() && FText.back() != ' ') FText += ' ';
    } else {
      FText += c;
    }
  }
  std::u32string Take() {
    if (!FText.empty() && FText.back() == ' ') FText.pop_back();
    return std::move(FText);
  }

 private:
  static bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0;
  }
  size_t FLimit;
  std::u32string FText;
};

}  // namespace searchindex
