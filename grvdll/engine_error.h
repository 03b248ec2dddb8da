// The engine's failure report: the five texts a caller reads back through
// the _error_* getters (id, message, where, parameters, comments).
//
// Inside the engine a failure is thrown as a grv::Error; the exported C
// functions catch it, store it as the pending error and return their failure
// value, so nothing is ever thrown across the C interface. Ids have the form
// class, dot, error name ("GrvDatabase.CorruptErr"); parameters are
// "Name = value" lines separated by "\n", the last one the system error code
// ("ErrCode=2"), as the add-on shows them.
#pragma once
#include <stdexcept>
#include <string>

namespace grv {

struct ErrorTexts {
  std::string id;
  std::string message;
  std::string where;
  std::string parameters;
  std::string comments;
};

class Error : public std::runtime_error {
 public:
  explicit Error(ErrorTexts texts) : std::runtime_error(texts.message), texts_(std::move(texts)) {}
  const ErrorTexts& texts() const { return texts_; }
  // The exported function that failed fills this in when the thrower could
  // not know it.
  void SetWhereIfEmpty(const std::string& where) {
    if (texts_.where.empty()) texts_.where = where;
  }

 private:
  ErrorTexts texts_;
};

// The texts on one line, for command-line tools:
// "message [id] where: parameter; parameter".
std::string OneLine(const ErrorTexts& texts);

// The value of the parameter line "name = value" (or "name=value"); "" when
// there is none.
std::string ParameterValue(const ErrorTexts& texts, const std::string& name);

// Advice shown with the errors below.
extern const char kAdviceCheckFile[];
extern const char kAdviceDamaged[];
extern const char kAdviceTarget[];

// The failures the engine reports, one maker each so that ids and messages
// stay the same wherever the failure is found.
Error OpenError(const std::string& file, long long offset, int code);
Error ReadError(const std::string& file, unsigned long long offset, unsigned long long count,
                int code);
Error CorruptError(const std::string& file, long long offset, const std::string& detail);
Error InvalidHandleError(unsigned handle);
Error InvalidEntryError(unsigned entry);
Error NotFoundError(bool folder, const std::string& path, const std::string& detail);
Error TargetWriteError(const std::string& target, const std::string& step, int code);
Error DatabaseWriteError(const std::string& file, const std::string& step, int code);
Error SourceReadError(const std::string& source, int code);
// The database file to write is one of the files it is made from.
Error TargetIsSourceError(const std::string& file, const std::string& source);
Error InvalidArgumentError(const std::string& what);
Error BadNameError(const std::string& name, const std::string& detail);

}  // namespace grv
