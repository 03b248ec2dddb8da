// The error of a misuse that only a programming error produces: a seek
// origin that is none of the three, lists of placeholders and values of
// different lengths, a buffer handed over twice, a list compare that was
// never given.
//
// It is no error object of the foundation's model (errors.h) and no
// std::exception: handlers of those let it pass, and the catch-all
// handlers (the export command's, the options dialog's) treat it like any
// other failure, with their own fixed message. What() names the misuse for
// a developer; it is never shown to the user.
#pragma once

class EMisuse {
 public:
  explicit EMisuse(const char* what) : FWhat(what) {}
  const char* What() const { return FWhat; }

 private:
  const char* FWhat;  // a literal
};
