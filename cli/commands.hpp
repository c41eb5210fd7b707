// The tool's room (cli): the structnum command-line tool, on the public C++ API alone
// (include/structnum/*.hpp). This file: the commands of the tool.
#ifndef STRUCTNUM_CLI_COMMANDS_HPP
#define STRUCTNUM_CLI_COMMANDS_HPP

#include <CLI/CLI.hpp>

namespace structnum::cli {

void addSpectrumCommand(CLI::App& app);
void addSectionCommand(CLI::App& app);
void addCombineCommand(CLI::App& app);
void addAnglesCommand(CLI::App& app);
void addMeasuresCommand(CLI::App& app);
void addFourierCommand(CLI::App& app);
void addRotdCommand(CLI::App& app);
void addInelasticCommand(CLI::App& app);
void addProcessCommand(CLI::App& app);
void addHistoryCommand(CLI::App& app);
void addTargetCommand(CLI::App& app);
void addScaleCommand(CLI::App& app);
void addCheckCommand(CLI::App& app);
void addIndexCommand(CLI::App& app);
void addSelectCommand(CLI::App& app);
void addMatchCommand(CLI::App& app);
void addInspectCommand(CLI::App& app);
void addServeCommand(CLI::App& app);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_COMMANDS_HPP
