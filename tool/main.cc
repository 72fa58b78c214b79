// quorex-tool: Tessarine Calc's sheet files from scripts (tool/tool_commands.h). It uses the
// sheet and the layers below it, never the terminal.
//
// The job's outputs are complete (committed, or written to standard output and flushed)
// when RunToolCommandLine returns; the program then ends at once, without taking a large
// sheet apart cell by cell: its memory goes back to the system with the process.
#include <unistd.h>

#include <cstdio>

#include "tool/tool_commands.h"

int main(int argc, char** argv) {
  const auto code = static_cast<int>(quorex::RunToolCommandLine(argc, argv));
  std::fflush(nullptr);
  _exit(code);
}
