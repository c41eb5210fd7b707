// The commands of the structnum tool.
#ifndef STRUCTNUM_CLI_COMMANDS_HPP
#define STRUCTNUM_CLI_COMMANDS_HPP

#include <CLI/CLI.hpp>

namespace structnum::cli {

void addSpectrumCommand(CLI::App& app);
void addSectionCommand(CLI::App& app);
void addCombineCommand(CLI::App& app);
void addAnglesCommand(CLI::App& app);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_COMMANDS_HPP
