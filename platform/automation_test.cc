/*
 * Checks that a program identifier nobody registered is reported as such, gives null pointers and
 * is named in the error text, with OLE initialised and uninitialised around the test.
 */
#include "platform/automation.h"

#include "gtest/gtest.h"

namespace platform {
namespace {

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hr_ = OleInit();
    // Success codes other than 0 pass too, such as S_FALSE when OLE was already initialised.
    ASSERT_GE(hr_, 0) << "OleInit failed: " << hr_;
  }
  void TearDown() override { OleUninit(); }
  int32_t hr_ = -1;
};

TEST_F(AutomationTest, UnregisteredProgramGivesNothing) {
  const std::string kProgId = "Kyx.NoSuchServer";
  EXPECT_FALSE(ProgIdRegistered(kProgId));
  EXPECT_EQ(AttachRunningObject(kProgId), nullptr);
  std::string error;
  EXPECT_EQ(CreateAutoObject(kProgId, &error), nullptr);
  EXPECT_NE(error.find(kProgId), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
