// The name the benchmark's tests still give the one scratch folder of
// testing/ (paths as the system writes them); new code uses
// kyxtest::ScratchFolder with kyxtest::PathForm::System itself.
#pragma once
#include <string>

#include "testing/scratch_folder.h"

namespace grvtest {

class TempDir : public kyxtest::ScratchFolder {
 public:
  TempDir() : ScratchFolder(kyxtest::PathForm::System) {}
  std::string path() const { return Path(); }
  std::string operator/(const std::string& relative) const { return File(relative); }
};

}  // namespace grvtest
