/*
 * Tests library loading against a small real library that lies beside the test executable, whose
 * path is built from the executable's own module name. The tests load it, look up its exports by
 * name, call them through casts to the matching function types and free it again. They also cover
 * the failing side: unknown names, numbers that are no library, a freed handle and a missing file.
 */
#include "platform/dynlib.h"

#include "gtest/gtest.h"
#include "platform/fs.h"

namespace platform {
namespace {

// The test library sits beside the test executable.
std::string TestLibraryPath() {
  std::string self = ModuleFileName(0);
  // The + 1 keeps the backslash, so the library name can follow directly.
  return self.substr(0, self.find_last_of('\\') + 1) + KYX_TESTLIB_NAME;
}

// Without a backslash, npos + 1 wraps to 0 and the whole path is returned.
std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

TEST(ModuleFileNameTest, NamesTheModuleThatHoldsTheCode) {
  std::string self = ModuleFileName(0);
  EXPECT_EQ(LeafOf(self).find("kyx_platform_test"), 0u) << self;
  // A missing file fails here too: kInvalidAttributes has every bit set, the directory bit
  // included.
  EXPECT_EQ(GetFileAttributes(self) & kAttrDirectory, 0u) << self;
  EXPECT_EQ(ModuleFileName(0, 5), self.substr(0, 5)) << "cut to maxChars";

  std::string error;
  ModuleRef lib = LoadLibrary(TestLibraryPath(), &error);
  ASSERT_NE(lib, 0u) << TestLibraryPath() << ": " << error;
  std::string libName = ModuleFileName(lib);
  EXPECT_EQ(LeafOf(libName), KYX_TESTLIB_NAME) << libName;

  // Module 0 seen from code inside the library names the library.
  using NameFn = void (*)(char*, int);
  auto inside = reinterpret_cast<NameFn>(GetProcAddress(lib, "kyx_testlib_module_name"));
  ASSERT_NE(inside, nullptr);
  char buf[2048];
  inside(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), libName);
  FreeLibrary(lib);
}

TEST(DynLibTest, LoadsAndBindsByName) {
  std::string error;
  ModuleRef lib = LoadLibrary(TestLibraryPath(), &error);
  ASSERT_NE(lib, 0u) << error;
  using TwiceFn = int (*)(int);
  auto twice = reinterpret_cast<TwiceFn>(GetProcAddress(lib, "kyx_testlib_twice"));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(GetProcAddress(lib, "no_such_function"), nullptr);
  EXPECT_EQ(GetProcAddress(0, "kyx_testlib_twice"), nullptr);
  FreeLibrary(lib);

  // The handle above is already released, so this object makes its own load and its destructor
  // frees it.
  ScopedLibrary scoped(TestLibraryPath());
  ASSERT_TRUE(scoped.Loaded());
  auto scopedTwice = reinterpret_cast<TwiceFn>(scoped.Find("kyx_testlib_twice"));
  ASSERT_NE(scopedTwice, nullptr);
  EXPECT_EQ(scopedTwice(4), 8);
  EXPECT_EQ(scoped.Find("no_such_function"), nullptr);
}

// A host may pass any number as the engine's module: one that is no loaded
// library finds nothing instead of being used as one. A freed library is no
// longer one either.
TEST(DynLibTest, AHandleThatIsNoLoadedLibraryFindsNothing) {
  std::string error;
  ModuleRef freed = LoadLibrary(TestLibraryPath(), &error);
  ASSERT_NE(freed, 0u) << error;
  // Shows that the lookup works while the library is loaded, so the nullptr expected below comes
  // from freeing it.
  ASSERT_NE(GetProcAddress(freed, "kyx_testlib_twice"), nullptr);
  FreeLibrary(freed);
  int local = 0;
  const ModuleRef notLibraries[] = {1,
                                    0x10000,
                                    ~ModuleRef(0),
                                    reinterpret_cast<ModuleRef>(&local),
                                    reinterpret_cast<ModuleRef>(&error),
                                    freed};
  for (ModuleRef module : notLibraries)
    EXPECT_EQ(GetProcAddress(module, "kyx_testlib_twice"), nullptr) << std::hex << module;
}

TEST(DynLibTest, MissingLibraryGivesZeroAndText) {
  std::string self = ModuleFileName(0);
  std::string missing = self.substr(0, self.find_last_of('\\') + 1) + "no_such_library.dll";
  std::string error;
  EXPECT_EQ(LoadLibrary(missing, &error), 0u);
  EXPECT_FALSE(error.empty());
  // The error text is optional: a null pointer must be accepted on failure, as ScopedLibrary
  // passes one.
  EXPECT_EQ(LoadLibrary(missing, nullptr), 0u);
  ScopedLibrary scoped(missing);
  EXPECT_FALSE(scoped.Loaded());
  EXPECT_EQ(scoped.Find("kyx_testlib_twice"), nullptr);
}

}  // namespace
}  // namespace platform
