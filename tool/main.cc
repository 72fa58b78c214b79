// quorex-tool: Tessarine Calc's sheet files from scripts (tool/tool_commands.h). It uses the
// sheet and the layers below it, never the terminal.
#include "tool/tool_commands.h"

int main(int argc, char** argv) { return static_cast<int>(quorex::RunToolCommandLine(argc, argv)); }
