// Writing a run's outputs: the files all or nothing, then the text on
// standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli/CommonOptions.h"
#include "tools/world/RunWatch.h"

namespace tarnvale::tool {

// Fails early, before any work, on outputs that cannot be written.
void CheckOutputs(const OutputOptions& o, int32_t width, int32_t height, int scale);

// A file name for stage picture `index`: "03-filling-land-masses.png".
std::string StageFileName(size_t index, const std::string& label);

// Writes the files all or nothing, then prints `note` (if any) on standard
// error and the preview and report on standard output.
void WriteOutputs(const World& world, const Rules& rules, const OutputOptions& o, int scale,
                  std::vector<StageShot>* shots, const std::string& note);

}  // namespace tarnvale::tool
