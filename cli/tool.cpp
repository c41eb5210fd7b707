// The tool's commands parsed and run, its errors turned into one message and an exit code: what
// the program's main runs, and the WebAssembly module of the web application too.
#include "tool.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "structnum/version.hpp"

namespace structnum::cli {

int runTool(int argc, char** argv) {
  const std::string version = "structnum " + std::string(structnum::version());
  CLI::App app{version + ": engineering arithmetic for structural analysis."};
  app.set_version_flag("--version", version);
  app.require_subcommand(1);
  addSpectrumCommand(app);
  addSectionCommand(app);
  addCombineCommand(app);
  addAnglesCommand(app);
  addMeasuresCommand(app);
  addFourierCommand(app);
  addRotdCommand(app);
  addInelasticCommand(app);
  addProcessCommand(app);
  addHistoryCommand(app);
  addTargetCommand(app);
  addScaleCommand(app);
  addCheckCommand(app);
  addIndexCommand(app);
  addSelectCommand(app);
  addMatchCommand(app);
  addInspectCommand(app);
  addServeCommand(app);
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
  } catch (const InputError& e) {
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

}  // namespace structnum::cli
