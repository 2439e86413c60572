// tarnvale: the world tool. Makes worlds with the portable core, assigns
// owners to the cities of a world file, and draws worlds.
#include "tools/cli/CommandLine.h"

int main(int argc, char** argv) { return tarnvale::tool::RunTool(argc, argv); }
