// The structnum command-line tool: response spectra of records, section properties, modal
// combination and direction angles on the structnum library.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common.hpp"
#include "tool.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

// The exit code of the command, or 1 when what it wrote to standard output (its results, help,
// the version) did not all arrive.
int main(int argc, char** argv) {
#if defined(_WIN32)
  // Line ends stay "\n" on Windows too: what standard output carries is byte for byte the file
  // that --out writes, and the messages end their lines as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  structnum::cli::prepareStandardStreams();
  const int code = structnum::cli::runTool(argc, argv);
  if (!structnum::cli::closeStandardOutput()) {
    std::fprintf(stderr, "structnum: standard output: cannot be written: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return code != 0 ? code : 1;
  }
  return code;
}
