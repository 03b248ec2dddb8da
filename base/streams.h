// Byte streams whose read and write transfer exactly the bytes asked for or
// throw an EMyLocaleException naming the stream and the sizes involved.
//
// TMyStream is the abstract stream; TMyFileStream owns one open file from
// construction to destruction (there is no separate open or close), so a
// stream made as a scoped object closes its file also when an error passes.
// TMyOpenReadFile and TMyCreateFile fix the two modes the add-on uses.
//
// Sizes, counts, offsets and positions are signed 32-bit values; streams of
// 2 GB and more are not supported. Paths are the core's (backslashes).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/containers.h"
#include "platform/fs.h"

class TAutoStrings;
class TStagingArea;

class TMyStream {
 public:
  TMyStream() = default;
  TMyStream(const TMyStream&) = delete;
  TMyStream& operator=(const TMyStream&) = delete;

  // Writes buffered data through; success.
  virtual bool Flush() { return true; }
  // Used in error texts.
  virtual const char* GetName() const = 0;
  // Raw transfers; the number of bytes moved (0 on failure).
  virtual int DoRead(void* buffer, int count) = 0;
  virtual int DoWrite(const void* buffer, int count) = 0;
  // Cuts or extends the stream; the resulting position, -1 on failure.
  virtual int SetSize(int size) = 0;
  // Total size; the position is kept.
  virtual int GetSize();
  // origin 0 begin, 1 current, 2 end (a positive offset counts back from the
  // end); the new position. Another origin throws EMisuse.
  virtual int seek(int offset, int origin) = 0;
  virtual bool Lock(int offset, int length, unsigned flags) { return true; }
  virtual bool Unlock(int offset, int length) { return true; }
  virtual ~TMyStream() = default;

  // Exactly count bytes or "TMyStream.ReadErr" / "TMyStream.WriteErr".
  // A count of 0 does nothing.
  void read(void* buffer, int count);
  void write(const void* buffer, int count);
  void write(const std::string& bytes) { write(bytes.data(), static_cast<int>(bytes.size())); }
  // Copies len bytes (the rest of src when len < 0) from src's position to
  // this stream's position through one 32 KB buffer; returns the bytes
  // copied. 0 when len is 0 or src has nothing left; len larger than what is
  // left throws "TMyStream.CopyStreamSizeErr" before anything is copied.
  int CopyFrom(TMyStream& src, int len);
  int GetPosition() { return seek(0, 1); }
  int GetRemaining() { return GetSize() - GetPosition(); }
};

// Open-mode bits of TMyFileStream.
enum : unsigned {
  mfCreate = 0x1,  // read and write, always created (truncated); read/write bits ignored
  mfRead = 0x2,    // the file must exist
  mfWrite = 0x4,   // the file must exist
  mfNew = 0x8,     // with mfCreate: only a free name is created
  mfShareRead = 0x20000,
  mfShareWrite = 0x40000,
};

class TMyFileStream : public TMyStream {
 public:
  // Opens or creates name as mode says, or throws "TMyFileStream.OpenFileErr"
  // (a null name is taken as empty).
  TMyFileStream(const char* name, unsigned mode);
  TMyFileStream(const std::string& name, unsigned mode) : TMyFileStream(name.c_str(), mode) {}
  ~TMyFileStream() override;

  bool Flush() override;
  const char* GetName() const override;
  int DoRead(void* buffer, int count) override;
  int DoWrite(const void* buffer, int count) override;
  // Returns the position afterwards: the old one when size is beyond it,
  // else the new end; -1 (nothing thrown) when the system fails.
  int SetSize(int size) override;
  // Throws "TMyFileStream.SeekErr" when the system refuses.
  int seek(int offset, int origin) override;
  // Asked of the system in one call; through seek as TMyStream does when
  // that fails.
  int GetSize() override;
  // Writes all of bytes at offset in one call, the position as it was on
  // POSIX (Windows may move it); throws as write does.
  void WriteAt(int offset, const std::string& bytes);
  // Through the system's range locks on NT-family and 95-family systems;
  // true without doing anything elsewhere.
  bool Lock(int offset, int length, unsigned flags) override;
  bool Unlock(int offset, int length) override;

 protected:
  // No file yet: the subclass opens one with Open.
  TMyFileStream();
  // Opens name as the constructor does (throwing as it does); with
  // mayBeTaken, a mfNew open of a taken name gives false instead.
  bool Open(const char* name, unsigned mode, bool mayBeTaken);
  // Closes the file before the stream goes; later transfers fail.
  void CloseHandle();

 private:
  platform::FileHandle FHandle = platform::kInvalidFile;
  TAutoBytes FName;
};

// A file that takes its name only once it is complete. Over a taken name it
// is written under a fresh temporary name in the same folder and moved over
// the old file by Commit, in one step; a free name is written directly.
// Without Commit (an error passed) what it wrote goes: the temporary file,
// or the new file it made; an old file is left as it was. A name that
// cannot be written (a folder, a read-only file) raises
// "TMyFileStream.OpenFileErr" as TMyCreateFile does, as does a folder where
// no temporary file can be made.
// During an export (base/staging.h) the temporary file of a name in the
// output folder is made in that folder under the export's identity, and
// while the final step is open Commit leaves the move to it, for every name
// there, free or taken.
class TMyReplaceFile : public TMyFileStream {
 public:
  explicit TMyReplaceFile(const std::string& name);
  ~TMyReplaceFile() override;
  // Closes the file and gives it its name; "TMyStream.WriteErr" naming it
  // when the system refuses (the old file then stays).
  void Commit();
  // The name the file takes, also in error texts.
  const char* GetName() const override { return FTarget.c_str(); }

 private:
  std::string FTarget;
  std::string FStaging;           // empty when written under its own name
  TStagingArea* FArea = nullptr;  // the final step's, which moves it
  bool FCommitted = false;
};

// An existing file, read while others may read it too.
class TMyOpenReadFile : public TMyFileStream {
 public:
  explicit TMyOpenReadFile(const char* name) : TMyFileStream(name, mfRead | mfShareRead) {}
  explicit TMyOpenReadFile(const std::string& name) : TMyOpenReadFile(name.c_str()) {}
};

// A file created or truncated for writing, exclusively.
class TMyCreateFile : public TMyFileStream {
 public:
  explicit TMyCreateFile(const char* name) : TMyFileStream(name, mfCreate) {}
  explicit TMyCreateFile(const std::string& name) : TMyCreateFile(name.c_str()) {}
};

// Writes the list joined by "\r\n" (none after the last line); nothing for
// an empty result.
void SaveLines(const TMyStrList& list, TMyStream& stream);
// Reads from the stream's position to its end and splits at "\r\n".
void LoadLines(TMyStrList& list, TMyStream& stream);

// A string list to and from a file, its errors (EMyLocaleException) passed
// to the caller but in TryLoadListFromFile, which gives false instead: the
// list's text (TAutoStrings::Text) written whole, only when a list exists;
// the list's lines replaced by those of the file (TAutoStrings::SetText).
void SaveListToFile(const TAutoStrings& list, const std::string& name);
void LoadListFromFile(TAutoStrings& list, const std::string& name);
bool TryLoadListFromFile(TAutoStrings& list, const std::string& name);

// All bytes of a file (through TMyOpenReadFile; its errors pass).
std::string ReadWholeFile(const std::string& path);

// How a whole-file write treats a file already there: replaced whole
// (TMyReplaceFile), or, for a file the caller made itself in this run and
// rewrites, written over in place, which costs a fraction of a replacement
// on ext4 (a file replaced by a rename is pushed to disk at once).
enum class TRewrite { kReplaceWhole, kInPlace };

// WriteWholeFile(path, change(ReadWholeFile(path))). In place, the file is
// opened once when it can be opened for reading and writing and change
// gives back no fewer bytes (the usual rewrite of a page); otherwise as the
// two calls, whose errors pass.
// In place, a file larger than largeSize is first offered to changeLarge
// (the file open for reading and writing, its size): when that changes it
// itself and says true, that is all; false leaves the file untouched and
// the whole file goes through change as above.
void ChangeWholeFile(const std::string& path,
                     const std::function<std::string(const std::string&)>& change,
                     TRewrite how = TRewrite::kReplaceWhole, int largeSize = INT32_MAX,
                     const std::function<bool(TMyFileStream&, int)>& changeLarge = nullptr);
// ChangeWholeFile in place of a file this run made, which someone may have
// taken away since: false, with nothing done, when path names no file
// (nothing there, or a folder). Looking for the file and opening it are
// one call where it is there.
bool ChangeWholeFileIfThere(const std::string& path,
                            const std::function<std::string(const std::string&)>& change,
                            int largeSize = INT32_MAX,
                            const std::function<bool(TMyFileStream&, int)>& changeLarge = nullptr);
// Makes path hold exactly bytes, through TMyReplaceFile, whose errors pass.
// In place, an existing file no longer than bytes is written over (same
// bytes in the end, without cutting it to zero first); otherwise, or when
// that fails, it is created or truncated and written through TMyCreateFile.
void WriteWholeFile(const std::string& path, const std::string& bytes,
                    TRewrite how = TRewrite::kReplaceWhole);
