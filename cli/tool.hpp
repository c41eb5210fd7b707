// The tool's room (cli): the whole tool as one function, for the program's main and for the
// WebAssembly module that runs the tool's commands in a browser.
#ifndef STRUCTNUM_CLI_TOOL_HPP
#define STRUCTNUM_CLI_TOOL_HPP

namespace structnum::cli {

// Parses argv (argv[0] the program's name) and runs its command: 0 on success, 2 on bad input
// (one message on standard error), 1 on another failure.
int runTool(int argc, char** argv);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_TOOL_HPP
