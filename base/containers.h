// The growable array template and its owning descendants: TDynaDataArrayBase
// (values), TObjList (owns objects made with new), TArrayList (owns arrays
// made with new[]), TMyStrList (owns copies of zero-terminated texts), plus
// the scoped helpers TAutoTempState, TAutoBuffer, TAutoBytes and __TAutoBytes.
//
// Arrays grow by whole blocks of their growth step (32 in every list of the
// add-on); slots past the count are always zero. Out-of-range indexes never
// fail: At gives a scratch element holding the default value (one scratch
// element per element type, process-wide, not thread-safe), Set and Delete
// give false, Insert clamps. Misuse that only a programming error produces
// throws EMisuse (misuse.h).
//
// Elements are plain values (integers, characters, pointers): the buffers
// are copied bytewise and zero-filled.
#pragma once
#include <algorithm>
#include <string>
#include <type_traits>

#include "base/misuse.h"
#include "base/mystring.h"

template <class T>
class TDynaDataArrayBase {
  static_assert(std::is_trivially_copyable<T>::value, "arrays hold plain values");

 public:
  // A step below 1 becomes 1.
  explicit TDynaDataArrayBase(T defaultValue = T(), int step = 32)
      : FDefault(defaultValue), FStep(step < 1 ? 1 : step) {}
  TDynaDataArrayBase(const TDynaDataArrayBase&) = delete;
  TDynaDataArrayBase& operator=(const TDynaDataArrayBase&) = delete;

  // Releases the buffer; count and capacity 0; the growth step back to 32.
  virtual void Clear() {
    delete[] FData;
    FData = nullptr;
    FCount = 0;
    FCapacity = 0;
    FStep = 32;
  }
  // Adds max(blocks, 1) * step slots; with keep the old buffer (its whole
  // capacity) is copied over. Returns the new capacity.
  virtual int Grow(int blocks, bool keep = true) {
    int newCapacity = FCapacity + std::max(blocks, 1) * FStep;
    T* fresh = new T[newCapacity]();
    if (keep && FCapacity > 0) std::copy(FData, FData + FCapacity, fresh);
    InstallBuffer(fresh, newCapacity);
    return newCapacity;
  }
  // Stores value in every slot of the capacity, counted or not.
  virtual void Fill(const T& value) { std::fill(FData, FData + FCapacity, value); }
  // Arrays that do not define an order throw EMisuse.
  virtual int Compare(const T& a, const T& b) const {
    throw EMisuse("Compare of a list without one");
  }
  // With release: Clear. Without: count 0, buffer kept. Returns the capacity.
  virtual int Reset(bool release) {
    if (release) {
      Clear();
    } else {
      std::fill(FData, FData + FCount, T());
      FCount = 0;
    }
    return FCapacity;
  }
  virtual T* At(int index) const {
    if (index >= 0 && index < FCount) return FData + index;
    static T scratch;
    scratch = FDefault;
    return &scratch;
  }
  virtual bool Set(int index, const T& value) {
    if (index < 0 || index >= FCount) return false;
    FData[index] = value;
    return true;
  }
  // Adds at least n slots (whole blocks); 0 for n below 1.
  virtual int Reserve(int n, bool keep = true) {
    if (n < 1) return 0;
    return Grow((n + FStep - 1) / FStep, keep);
  }
  // Shrinks the buffer to the count; returns the slots given back.
  virtual int Compact() {
    int spare = FCapacity - FCount;
    if (spare <= 0) return 0;
    T* fresh = FCount > 0 ? new T[FCount]() : nullptr;
    std::copy(FData, FData + FCount, fresh);
    InstallBuffer(fresh, FCount);
    return spare;
  }
  // index clamped into 0..Count(); returns the index used.
  virtual int Insert(int index, const T& value) {
    if (FCount >= FCapacity) Grow(1, true);
    index = std::min(std::max(index, 0), FCount);
    std::copy_backward(FData + index, FData + FCount, FData + FCount + 1);
    FData[index] = value;
    ++FCount;
    return index;
  }
  virtual int Add(const T& value) { return Insert(FCount, value); }
  virtual bool Delete(int index) {
    if (index < 0 || index >= FCount) return false;
    std::copy(FData + index + 1, FData + FCount, FData + index);
    FData[--FCount] = T();
    return true;
  }
  virtual int IndexOf(const T& value) const {
    for (int i = 0; i < FCount; ++i)
      if (FData[i] == value) return i;
    return -1;
  }
  // Nothing happens when either index is out of range: swapping with the
  // scratch element would put the default value in place of an element (and
  // lose an owned object).
  virtual void Swap(int a, int b) {
    if (a < 0 || a >= FCount || b < 0 || b >= FCount) return;
    std::swap(FData[a], FData[b]);
  }
  // -1 when from is out of range; to is clamped into 0..Count()-1. Returns to.
  virtual int Move(int from, int to) {
    if (from < 0 || from >= FCount) return -1;
    to = std::min(std::max(to, 0), FCount - 1);
    if (from == to) return to;
    T moving = FData[from];
    if (from < to)
      std::copy(FData + from + 1, FData + to + 1, FData + from);
    else
      std::copy_backward(FData + to, FData + from, FData + from + 1);
    FData[to] = moving;
    return to;
  }
  virtual ~TDynaDataArrayBase() { delete[] FData; }

  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  int Step() const { return FStep; }
  const T& Default() const { return FDefault; }
  // The element buffer; null when there is none.
  T* Data() const { return FData; }
  T& operator[](int index) const { return *At(index); }

 protected:
  // Takes ownership of data; a capacity below the count throws EMisuse (the buffer
  // is released first so that nothing leaks).
  void InstallBuffer(T* data, int capacity) {
    if (capacity < FCount) {
      delete[] data;
      throw EMisuse("InstallBuffer below the count");
    }
    delete[] FData;
    FData = data;
    FCapacity = capacity;
  }

  T* FData = nullptr;
  T FDefault;
  int FStep;
  int FCount = 0;
  int FCapacity = 0;
};

// Remembers a variable's value, sets a new one, and puts the old one back
// when the scope ends (also when an error passes).
template <class T>
class TAutoTempState {
 public:
  TAutoTempState(T& variable, T newValue) : FVariable(variable), FSaved(variable) {
    FVariable = newValue;
  }
  ~TAutoTempState() { FVariable = FSaved; }
  TAutoTempState(const TAutoTempState&) = delete;
  TAutoTempState& operator=(const TAutoTempState&) = delete;

 private:
  T& FVariable;
  T FSaved;
};

// A list of pointers to objects made with new. When Owns, the list destroys
// the elements it drops (Clear, Reset, Delete, destruction); Set frees the
// element it replaces.
template <class T>
class TObjList : public TDynaDataArrayBase<T> {
  static_assert(std::is_pointer<T>::value, "TObjList holds pointers");
  using Base = TDynaDataArrayBase<T>;

 public:
  explicit TObjList(T defaultValue = nullptr, bool owns = true, int step = 32)
      : Base(defaultValue, step), Owns(owns) {}

  void Clear() override {
    if (Owns) FreeAll();
    Base::Clear();
  }
  int Reset(bool release) override {
    if (Owns) FreeAll();
    return Base::Reset(release);
  }
  // Frees the replaced element (only when Owns and it is not value itself,
  // so that a list never frees what it does not own or what it keeps).
  bool Set(int index, const T& value) override {
    if (index < 0 || index >= this->FCount) return false;
    if (Owns && this->FData[index] != value) FreeItem(this->FData + index);
    this->FData[index] = value;
    return true;
  }
  bool Delete(int index) override {
    if (Owns) {
      if (index < 0 || index >= this->FCount) return false;
      FreeItem(this->FData + index);
    }
    return Base::Delete(index);
  }
  ~TObjList() override {
    if (Owns) FreeAll();
  }
  // Destroys the object slot points to and nulls the slot.
  virtual void FreeItem(T* slot) {
    delete *slot;
    *slot = nullptr;
  }
  // Delete with Owns set to owns for this one call.
  virtual bool DeleteEx(int index, bool owns) {
    TAutoTempState<bool> state(Owns, owns);
    return Delete(index);
  }

  bool Owns;

 protected:
  void FreeAll() {
    for (int i = 0; i < this->FCount; ++i) FreeItem(this->FData + i);
  }
};

// A list of pointers to arrays made with new[].
template <class T>
class TArrayList : public TObjList<T> {
 public:
  explicit TArrayList(T defaultValue = nullptr, bool owns = true, int step = 32)
      : TObjList<T>(defaultValue, owns, step) {}
  void FreeItem(T* slot) override {
    delete[] * slot;
    *slot = nullptr;
  }
  // The inherited destructor would call the single-object FreeItem: free
  // here and leave it nothing to do.
  ~TArrayList() override {
    if (this->Owns) this->FreeAll();
    this->Owns = false;
  }
};

// A list of zero-terminated texts, each a copy the list made itself.
class TMyStrList : public TArrayList<char*> {
 public:
  explicit TMyStrList(bool caseSensitive = true);
  // The list of text cut at separator (see Split).
  TMyStrList(const char* text, const char* separator, bool caseSensitive = true);

  int Compare(char* const& a, char* const& b) const override;
  bool Set(int index, char* const& text) override;
  int Insert(int index, char* const& text) override;
  int IndexOf(char* const& text) const override;

  // The same for constant texts. Set and Insert store copies; null gives
  // false / -1.
  bool Set(int index, const char* text);
  int Insert(int index, const char* text);
  int Add(const char* text) { return Insert(FCount, text); }
  int Add(const std::string& text) { return Insert(FCount, text.c_str()); }
  using TArrayList<char*>::Add;
  int IndexOf(const char* text) const;
  // The text at index; an empty text outside the count.
  const char* Get(int index) const;

  // Clears the list and cuts text at every separator: adjacent separators
  // give an empty element, a leading one an empty first element, a trailing
  // one no empty last element. Returns the count.
  int Split(const char* text, const char* separator);

  bool CaseSensitive;
};

// out becomes the elements joined by separator (after the last one only with
// trailing); null elements are skipped; a null separator adds nothing.
void JoinList(const TMyStrList& list, TMyString& out, const char* separator, bool trailing);
std::string JoinList(const TMyStrList& list, const char* separator, bool trailing = false);

// An array that reserves size slots at construction.
template <class T>
class TAutoBuffer : public TDynaDataArrayBase<T> {
 public:
  TAutoBuffer(T defaultValue, int size, int step) : TDynaDataArrayBase<T>(defaultValue, step) {
    this->Reserve(size, true);
  }
};

// A zero-filled byte buffer of at least size bytes (size rounded up to whole
// steps); Data() is null when size is 0. Grows with Reserve.
class TAutoBytes : public TAutoBuffer<char> {
 public:
  explicit TAutoBytes(int size, int step = 32) : TAutoBuffer<char>(0, size, step) {}
  int Size() const { return Capacity(); }
};

// A fixed zero-filled block of exactly size bytes (none for size <= 0).
class __TAutoBytes {
 public:
  explicit __TAutoBytes(int size)
      : FSize(size > 0 ? size : 0), FData(size > 0 ? new char[size]() : nullptr) {}
  ~__TAutoBytes() { delete[] FData; }
  __TAutoBytes(const __TAutoBytes&) = delete;
  __TAutoBytes& operator=(const __TAutoBytes&) = delete;
  int Size() const { return FSize; }
  char* Data() const { return FData; }

 private:
  int FSize;
  char* FData;
};
