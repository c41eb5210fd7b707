// What `structnum serve` answers, decided apart from its sockets: the file a request names under
// the served folder, never one outside it, and the media types a browser needs.
#include "serve_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using structnum::cli::mediaType;
using structnum::cli::requestedPath;
using structnum::cli::servedFile;

struct PathCase {
  const char* name;
  const char* target;
  const char* expected;  // nullptr: refused
};

class RequestedPath : public testing::TestWithParam<PathCase> {};

TEST_P(RequestedPath, NamesOnlyPathsBelowTheRoot) {
  const PathCase& c = GetParam();
  const std::optional<std::string> got = requestedPath(c.target);
  if (c.expected == nullptr) {
    EXPECT_FALSE(got.has_value()) << c.target << " gave " << got.value_or("");
  } else {
    ASSERT_TRUE(got.has_value()) << c.target;
    EXPECT_EQ(*got, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets,
                         RequestedPath,
                         testing::Values(PathCase{"Root", "/", "index.html"},
                                         PathCase{"File", "/app.js", "app.js"},
                                         PathCase{"Nested", "/a/b.wasm", "a/b.wasm"},
                                         PathCase{"FolderIndex", "/docs/", "docs/index.html"},
                                         PathCase{"QueryDropped", "/app.js?v=2#top", "app.js"},
                                         PathCase{"EncodedLetter", "/%61pp.js", "app.js"},
                                         PathCase{"EncodedSpace", "/a%20b.txt", "a b.txt"},
                                         PathCase{"ParentPlain", "/../etc/passwd", nullptr},
                                         PathCase{"ParentInside", "/a/../../x", nullptr},
                                         PathCase{"ParentEncoded", "/%2e%2e/etc/passwd", nullptr},
                                         PathCase{"ParentEncodedUpper", "/%2E%2E/x", nullptr},
                                         PathCase{"ParentHalfEncoded", "/.%2e/x", nullptr},
                                         PathCase{"SlashEncoded", "/..%2fetc%2fpasswd", nullptr},
                                         PathCase{"SlashEncodedInName", "/a%2Fb", nullptr},
                                         PathCase{"Backslash", "/..\\x", nullptr},
                                         PathCase{"BackslashEncoded", "/a%5c..%5cx", nullptr},
                                         PathCase{"Dot", "/./app.js", nullptr},
                                         PathCase{"Hidden", "/.git/config", nullptr},
                                         PathCase{"Nul", "/app.js%00.html", nullptr},
                                         PathCase{"BadEscape", "/app%zz.js", nullptr},
                                         PathCase{"ShortEscape", "/app%2", nullptr},
                                         PathCase{"DoubleSlash", "//etc/passwd", nullptr},
                                         PathCase{"Absolute", "http://example.com/app.js", nullptr},
                                         PathCase{"Empty", "", nullptr},
                                         PathCase{"Star", "*", nullptr}),
                         [](const testing::TestParamInfo<PathCase>& param) {
                           return std::string(param.param.name);
                         });

#if !defined(_WIN32)
// (Symbolic links: POSIX systems; on Windows the tool does not serve.)
// A served folder with a file, a nested file, a symbolic link to a file outside it, one to a
// folder outside it and one inside, and a folder (not a file).
class ServedFile : public testing::Test {
 protected:
  void SetUp() override {
    base_ =
        fs::temp_directory_path() /
        ("structnum-serve-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_ / "root" / "sub");
    fs::create_directories(base_ / "outside");
    std::ofstream(base_ / "root" / "index.html") << "<p>";
    std::ofstream(base_ / "root" / "sub" / "a.js") << "1";
    std::ofstream(base_ / "outside" / "secret.txt") << "secret";
    fs::create_symlink(base_ / "outside" / "secret.txt", base_ / "root" / "link.txt");
    fs::create_directory_symlink(base_ / "outside", base_ / "root" / "out");
    fs::create_symlink(base_ / "root" / "index.html", base_ / "root" / "inner.html");
    root_ = fs::canonical(base_ / "root");
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path base_, root_;
};

TEST_F(ServedFile, ServesRegularFilesBelowTheRoot) {
  EXPECT_EQ(servedFile(root_, "index.html"), root_ / "index.html");
  EXPECT_EQ(servedFile(root_, "sub/a.js"), root_ / "sub" / "a.js");
}

TEST_F(ServedFile, RefusesLinksFoldersMissingFilesAndParents) {
  for (const char* relative : {"link.txt", "out/secret.txt", "inner.html", "sub", "missing.js",
                               "../outside/secret.txt", "sub/../../outside/secret.txt"}) {
    EXPECT_FALSE(servedFile(root_, relative).has_value()) << relative;
  }
}

#endif

TEST(MediaType, NamesWhatBrowsersCheck) {
  EXPECT_EQ(mediaType("structnum-simd.wasm"), "application/wasm");
  EXPECT_EQ(mediaType("worker.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mediaType("structnum-simd.mjs"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mediaType("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(mediaType("style.css"), "text/css; charset=utf-8");
  EXPECT_EQ(mediaType("figure.svg"), "image/svg+xml");
  EXPECT_EQ(mediaType("notes"), "application/octet-stream");
  EXPECT_EQ(mediaType("x.JS.bak"), "application/octet-stream");
}

}  // namespace
