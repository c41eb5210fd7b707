// The structnum command-line tool: response spectra of records, section properties, modal
// combination and direction angles on the structnum library.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "structnum/version.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

int run(int argc, char** argv) {
  const std::string version = "structnum " + std::string(structnum::version());
  CLI::App app{version + ": engineering arithmetic for structural analysis."};
  app.set_version_flag("--version", version);
  app.require_subcommand(1);
  structnum::cli::addSpectrumCommand(app);
  structnum::cli::addSectionCommand(app);
  structnum::cli::addCombineCommand(app);
  structnum::cli::addAnglesCommand(app);
  structnum::cli::addMeasuresCommand(app);
  structnum::cli::addFourierCommand(app);
  structnum::cli::addRotdCommand(app);
  structnum::cli::addInelasticCommand(app);
  structnum::cli::addProcessCommand(app);
  structnum::cli::addHistoryCommand(app);
  structnum::cli::addTargetCommand(app);
  structnum::cli::addScaleCommand(app);
  structnum::cli::addCheckCommand(app);
  structnum::cli::addIndexCommand(app);
  structnum::cli::addSelectCommand(app);
  structnum::cli::addMatchCommand(app);
  // A first word that is neither an option nor a command is named, rather than reported as a
  // missing command.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    std::string commands;
    bool known = false;
    for (const CLI::App* sub : app.get_subcommands({})) {
      known = known || sub->get_name() == word;
      commands += (commands.empty() ? "" : ", ") + sub->get_name();
    }
    if (!known) {
      std::fprintf(stderr,
                   "structnum: '%s' is not a command; the commands are %s\nRun 'structnum "
                   "--help' or 'structnum COMMAND --help'.\n",
                   word.c_str(), commands.c_str());
      return 2;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "structnum: %s\nRun 'structnum --help' or 'structnum COMMAND --help'.\n",
                 e.what());
    return 2;
  } catch (const std::bad_alloc&) {
    // Wherever it happens (a reader, a batch thread, a table), running out of memory is no fault
    // of the input's form.
    std::fprintf(stderr, "structnum: out of memory\n");
    return 1;
  } catch (const structnum::cli::InputError& e) {
    std::fprintf(stderr, "structnum: %s\n", e.what());
    return 2;
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "structnum: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "structnum: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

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
  const int code = run(argc, argv);
  if (!structnum::cli::closeStandardOutput()) {
    std::fprintf(stderr, "structnum: standard output: cannot be written: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return code != 0 ? code : 1;
  }
  return code;
}
