// The command line of `tarnvale`: the commands generate, assign, render and
// rules, their options with ranges and defaults, and the outputs.
#pragma once

namespace tarnvale::tool {

// Runs the tool; the result is the exit status (0, or 2 on bad input).
int RunTool(int argc, char** argv);

}  // namespace tarnvale::tool
