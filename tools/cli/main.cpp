// tarnvale: the world tool. Makes worlds with the portable core, assigns
// owners to the cities of a world file, and draws worlds.
#include <csignal>

#include "tools/cli/CommandLine.h"

int main(int argc, char** argv) {
    // A closed pipe on standard output is an error to report, not a signal
    // that ends the tool without a word.
    std::signal(SIGPIPE, SIG_IGN);
    return tarnvale::tool::RunTool(argc, argv);
}
