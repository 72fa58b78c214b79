// The four subcommands of quorex-tool, run from parsed arguments: they read their input,
// write their output (standard output or a file through the never-harm writer), print
// problems to standard error as "quorex-tool: FILE: what is wrong", and give the exit code.
#pragma once

#include "tool/tool_args.h"

namespace quorex {

// Runs the command line's job (help and version included).
ExitCode RunTool(const ToolArgs& args);

// Parses the arguments and runs them; a wrong command line prints its message and a hint to
// standard error and gives ExitCode::Usage.
ExitCode RunToolCommandLine(int argc, const char* const* argv);

}  // namespace quorex
