// `structnum spectrum`: response spectra of ground-acceleration records.
#ifndef STRUCTNUM_CLI_SPECTRUM_COMMAND_HPP
#define STRUCTNUM_CLI_SPECTRUM_COMMAND_HPP

#include <CLI/CLI.hpp>

namespace structnum::cli {

void addSpectrumCommand(CLI::App& app);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_SPECTRUM_COMMAND_HPP
