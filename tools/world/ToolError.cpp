/*
 * Joins file, field path and complaint, leaving out the field part when it is empty.
 */
#include "tools/world/ToolError.h"

namespace tarnvale::tool {

std::string FieldMessage(const std::string& file, const std::string& field, const std::string& what) {
    if (field.empty()) return file + ": " + what;
    return file + ": field " + field + ": " + what;
}

}  // namespace tarnvale::tool
