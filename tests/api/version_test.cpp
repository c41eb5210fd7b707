// The version C++ callers see is the project's one version, in the header and in the library.
#include "structnum/version.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Version, HeaderAndLibraryGiveTheProjectVersion) {
  EXPECT_EQ(structnum::version(), STRUCTNUM_PROJECT_VERSION);
  EXPECT_EQ(structnum::kVersion, structnum::version());
  const std::string parts = std::to_string(structnum::kVersionMajor) + "." +
                            std::to_string(structnum::kVersionMinor) + "." +
                            std::to_string(structnum::kVersionPatch);
  EXPECT_EQ(parts, STRUCTNUM_PROJECT_VERSION);
}
