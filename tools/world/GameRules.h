// The game's rules as the tool knows them: terrain types (code, category,
// name, colour) and unit types (id, name, city flag, entry list).
//
// A built-in rule set makes every command work without a file; `--rules FILE`
// reads a game's own set from JSON. Either way the rules become the same two
// databases a host would pass to SetDatabases: the terrain types in file
// order (the earliest type of a code wins a lookup) and the unit types in
// file order (only those with the city flag become city types).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nativehost/NativeDatabases.h"

namespace tarnvale::tool {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct TerrainRule {
    uint16_t code = 0;      // the 16-bit code held in the map (a letter in the built-in set)
    int32_t category = 0;   // 0, 1 and 5 are not land; every other category is land
    std::string name;       // shown in legends and reports
    Rgb colour;             // of the square in pictures and in the coloured preview
};

struct UnitRule {
    uint16_t id = 0;                // the type's 16-bit id, carried into UnitRecord.unitTypeId
    std::string name;               // shown in reports
    uint8_t isCity = 0;             // nonzero: a kind of city (any byte value counts)
    std::vector<uint16_t> entries;  // 16-bit ids of the type's entry list, in order
};

struct Rules {
    std::vector<TerrainRule> terrain;  // in database order
    std::vector<UnitRule> units;       // in database order
    std::string source;                // "built-in rules", or the file it came from

    // First terrain type with `code`, or null.
    const TerrainRule* FindTerrain(uint16_t code) const;
    // Category of `code`; a code no type carries counts as category 0.
    int32_t Category(uint16_t code) const;
    // The land rule of the land masses: categories 0, 1 and 5 are not land.
    bool IsLand(uint16_t code) const { return TerrainTable::IsLandCategory(Category(code)); }
    const UnitRule* FindUnit(uint16_t id) const;

    NativeUnitDatabase UnitDatabase() const;
    NativeTerrainDatabase TerrainDatabase() const;
};

// The built-in rule set.
const Rules& BuiltInRules();
// The JSON text of the built-in rule set: a starting point for a game's own.
const char* BuiltInRulesText();

// Reads a rules object; `file` names it in messages and `base` is the field
// path of the object inside that file ("" at the top, "rules" in a world).
Rules RulesFromJson(const nlohmann::json& json, const std::string& file, const std::string& base);
// Reads a rules file's text; `file` names it in messages.
Rules RulesFromJsonText(const std::string& text, const std::string& file);
nlohmann::ordered_json RulesToJson(const Rules& rules);

// A terrain code as text: the character itself when printable, else U+XXXX.
std::string CodeName(uint16_t code);
// A colour as #rrggbb.
std::string ColourText(Rgb c);

// The text of SetDatabases' 25 answer: which required code is missing from
// `rules` (the first one in the order they are checked).
std::string MissingTerrainMessage(const Rules& rules);

}  // namespace tarnvale::tool
