// The one kind of failure the tool reports to its user: bad input (an option,
// a value, a world or rules file, an output that cannot be written). Every
// such failure ends the run with one message and exit status 2, before any
// output file is in place.
#pragma once

#include <stdexcept>
#include <string>

namespace tarnvale::tool {

constexpr int kExitBadInput = 2;

class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// "FILE: field PATH: WHAT" for a field of a JSON file, e.g.
// "world.json: field units[3].x: 92 is off the map (0..79)".
std::string FieldMessage(const std::string& file, const std::string& field, const std::string& what);

}  // namespace tarnvale::tool
