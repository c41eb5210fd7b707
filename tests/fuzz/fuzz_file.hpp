// The temporary file of a fuzz target: one name for each process (its id and a random number),
// written once for each input and removed when the process ends.
#ifndef STRUCTNUM_TESTS_FUZZ_FUZZ_FILE_HPP
#define STRUCTNUM_TESTS_FUZZ_FUZZ_FILE_HPP

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace structnum::fuzz {

class FuzzFile {
 public:
  FuzzFile(const std::string& prefix, const std::string& extension)
      : path_(std::filesystem::temp_directory_path() /
              (prefix + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()) +
               extension)) {}
  ~FuzzFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  // The file holding `text`, and nothing else.
  const std::filesystem::path& write(std::string_view text) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace structnum::fuzz

#endif  // STRUCTNUM_TESTS_FUZZ_FUZZ_FILE_HPP
