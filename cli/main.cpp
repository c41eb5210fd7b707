// The structnum command-line tool: response spectra of records, section properties, modal
// combination and direction angles on the structnum library.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "structnum/version.hpp"

int main(int argc, char** argv) {
  const std::string version = "structnum " + std::string(structnum::version());
  CLI::App app{version + ": engineering arithmetic for structural analysis."};
  app.set_version_flag("--version", version);
  app.require_subcommand(1);
  structnum::cli::addSpectrumCommand(app);
  structnum::cli::addSectionCommand(app);
  structnum::cli::addCombineCommand(app);
  structnum::cli::addAnglesCommand(app);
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
