/*
 * Checks how a failure's texts are read back, one parameter at a time by name and the whole
 * failure flattened to one line.
 */
#include "grvdll/engine_error.h"

#include <gtest/gtest.h>

namespace grv {
namespace {

TEST(EngineError, ParameterValues) {
  ErrorTexts texts = OpenError("C:\\a b\\x.kyx", 70002, 2).texts();
  struct Case {
    const char* name;
    const char* value;
  };
  // "File" is only the beginning of "FileName" and must find nothing: a parameter name has to
  // match whole.
  const Case cases[] = {{"FileName", "C:\\a b\\x.kyx"},
                        {"Offset", "70002"},
                        {"ErrCode", "2"},
                        {"File", ""},
                        {"Missing", ""}};
  for (const Case& c : cases) EXPECT_EQ(ParameterValue(texts, c.name), c.value) << c.name;
}

TEST(EngineError, OneLine) {
  EXPECT_EQ(OneLine(NotFoundError(true, "\\Nope", "no such entry").texts()),
            "Folder not found! [GrvDatabase.FolderNotFound]: Path = \\Nope; Problem = no such "
            "entry; ErrCode=2");
  // Without parameters the colon after the place goes too.
  ErrorTexts bare{"A.B", "Plain!", "f()", "", ""};
  EXPECT_EQ(OneLine(bare), "Plain! [A.B] f()");
}

}  // namespace
}  // namespace grv
