/*
 * Turns rules JSON into terrain and unit types, answers lookups on them, hands them on as the two
 * native databases and writes them back as JSON. A file's text goes through ParseJsonText and then
 * RulesFromJson, which reads the fields through ObjectReader; the built-in set passes through the
 * same RulesFromJson, so it meets the same field checks. List order is kept from file to database,
 * because lookups return the first match. A bad field ends in an InputError that names the file
 * and the field.
 */
#include "tools/world/GameRules.h"

#include <cstdio>

#include "tools/world/ToolError.h"
#include "tools/world/JsonFields.h"

namespace tarnvale::tool {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The built-in rule set, in the same format as a --rules file. Categories 0,
// 1 and 5 are not land; the others are land and only name kinds of land.
const char kBuiltInRules[] = R"({
  "terrain": [
    {"code": "S", "category": 0, "name": "open sea",           "colour": "#1d3f73"},
    {"code": "s", "category": 0, "name": "coastal sea",        "colour": "#3a78b5"},
    {"code": "C", "category": 2, "name": "plain land",         "colour": "#7cb24a"},
    {"code": "h", "category": 3, "name": "hills",              "colour": "#b3a565"},
    {"code": "M", "category": 3, "name": "mountains",          "colour": "#8a6a4a"},
    {"code": "K", "category": 3, "name": "peaks",              "colour": "#4f3a2a"},
    {"code": "N", "category": 4, "name": "cold land",          "colour": "#dde8ee"},
    {"code": "D", "category": 4, "name": "hot land",           "colour": "#e4c97c"},
    {"code": "f", "category": 6, "name": "clump land",         "colour": "#2f6b34"},
    {"code": "r", "category": 7, "name": "trail land",         "colour": "#c29a5b"},
    {"code": "P", "category": 7, "name": "trail land, second", "colour": "#96743c"},
    {"code": "E", "category": 1, "name": "map border",         "colour": "#5c5c5c"}
  ],
  "units": [
    {"id": 1,  "name": "village",  "isCity": true,  "entries": [101, 102]},
    {"id": 2,  "name": "town",     "isCity": true,  "entries": [201, 202, 203]},
    {"id": 3,  "name": "harbour",  "isCity": true,  "entries": []},
    {"id": 10, "name": "settlers", "isCity": false, "entries": []}
  ]
}
)";

// A string stands for its character, so "7" gives code 55 while the number 7 gives code 7. The
// string test must come before the decoding, because get<std::string>() throws the JSON library's
// own type error on other values.
uint16_t CodeValue(const json& v, const std::string& file, const std::string& path) {
    if (v.is_number_integer()) return static_cast<uint16_t>(IntValue(v, 0, 0xFFFF, file, path));
    std::vector<uint16_t> codes;
    if (!v.is_string() || !DecodeCodes(v.get<std::string>(), codes) || codes.size() != 1)
        throw InputError(FieldMessage(file, path, "expected one character such as \"C\" or a number 0..65535, found " +
                                                      Shown(v)));
    return codes[0];
}

Rgb ColourValue(const json& v, const std::string& file, const std::string& path) {
    const std::string text = v.is_string() ? v.get<std::string>() : std::string();
    unsigned r = 0, g = 0, b = 0;
    char tail = 0;
    // sscanf alone would let blanks, signs or an 0x prefix into a %2x field; the length, character
    // and single-# tests leave exactly six hex digits. "#1d3f73" gives 29, 63, 115. A value that
    // is not a string arrives as empty text and fails on its length.
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x%c", &r, &g, &b, &tail) != 3 ||
        text.find_first_not_of("#0123456789abcdefABCDEF") != std::string::npos || text.find('#', 1) != std::string::npos)
        throw InputError(FieldMessage(file, path, "expected a colour \"#rrggbb\", found " + Shown(v)));
    return Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// A colour for a terrain type that names none: a fixed grey-ish shade from its code.
Rgb FallbackColour(uint16_t code) {
    // The product wraps modulo 2^32 and the shift keeps its upper 24 bits. Three 7-bit slices of
    // those give channels from 96 to 223, the same for a code in each run. Code 1 gives h =
    // 0x9E3779 and the colour 217, 206, 216.
    const uint32_t h = (static_cast<uint32_t>(code) * 2654435761u) >> 8;
    return Rgb{static_cast<uint8_t>(96 + (h & 0x7F)), static_cast<uint8_t>(96 + ((h >> 7) & 0x7F)),
               static_cast<uint8_t>(96 + ((h >> 14) & 0x7F))};
}

}  // namespace

// The pointer leads into the terrain vector, so it is no longer valid once that vector reallocates
// or the Rules object is gone.
const TerrainRule* Rules::FindTerrain(uint16_t code) const {
    for (const TerrainRule& t : terrain) {
        if (t.code == code) return &t;
    }
    return nullptr;
}

int32_t Rules::Category(uint16_t code) const {
    const TerrainRule* t = FindTerrain(code);
    return t ? t->category : 0;
}

const UnitRule* Rules::FindUnit(uint16_t id) const {
    for (const UnitRule& u : units) {
        if (u.id == id) return &u;
    }
    return nullptr;
}

NativeUnitDatabase Rules::UnitDatabase() const {
    NativeUnitDatabase db;
    // Types without the city flag are passed on too, and the flag byte goes over unchanged.
    for (const UnitRule& u : units) db.unitTypes.push_back(NativeUnitType{u.id, u.isCity, u.entries});
    return db;
}

NativeTerrainDatabase Rules::TerrainDatabase() const {
    NativeTerrainDatabase db;
    for (const TerrainRule& t : terrain) db.terrainTypes.push_back(NativeTerrainType{t.code, t.category});
    return db;
}

Rules RulesFromJson(const json& j, const std::string& file, const std::string& base) {
    Rules rules;
    rules.source = file;
    ObjectReader top(j, file, base);
    const json& terrain = top.Array("terrain");
    for (size_t i = 0; i < terrain.size(); ++i) {
        // With base "rules" the fourth entry has the path "rules.terrain[3]", which messages
        // extend with the field name.
        const std::string path = IndexPath(top.Path("terrain"), i);
        ObjectReader r(terrain[i], file, path);
        TerrainRule t;
        t.code = CodeValue(r.Get("code"), file, r.Path("code"));
        t.category = static_cast<int32_t>(r.Int("category", INT32_MIN, INT32_MAX));
        // Needs t.code to be read already: it supplies a missing name here and a missing colour on
        // the next line.
        t.name = r.String("name", CodeName(t.code));
        t.colour = r.Has("colour") ? ColourValue(r.Get("colour"), file, r.Path("colour")) : FallbackColour(t.code);
        // Must follow the reads of this entry, because a field not yet read counts as unknown.
        r.Finish();
        rules.terrain.push_back(t);
    }
    // Without "units" the list stays empty, while a missing "terrain" is an error. An empty list
    // is accepted for both.
    if (const json* units = top.OptionalArray("units")) {
        for (size_t i = 0; i < units->size(); ++i) {
            const std::string path = IndexPath(top.Path("units"), i);
            ObjectReader r((*units)[i], file, path);
            UnitRule u;
            u.id = static_cast<uint16_t>(r.Int("id", 0, 0xFFFF));
            u.name = r.String("name", "type " + std::to_string(u.id));
            u.isCity = r.Has("isCity") ? FlagByte(r.Get("isCity"), file, r.Path("isCity")) : 0;
            if (const json* entries = r.OptionalArray("entries")) {
                for (size_t k = 0; k < entries->size(); ++k)
                    u.entries.push_back(static_cast<uint16_t>(
                        IntValue((*entries)[k], 0, 0xFFFF, file, IndexPath(r.Path("entries"), k))));
            }
            r.Finish();
            rules.units.push_back(u);
        }
    }
    // Lets the outer object carry a note of any JSON type; inside a terrain or unit entry
    // "comment" is still rejected.
    top.Ignore("comment");
    top.Finish();
    return rules;
}

const char* BuiltInRulesText() { return kBuiltInRules; }

const Rules& BuiltInRules() {
    // Parsed on the first call and then kept, so callers may hold the reference while the program
    // runs. C++ runs this initialisation once even when several threads arrive together.
    static const Rules rules = [] {
        Rules r = RulesFromJson(json::parse(kBuiltInRules), "built-in rules", "");
        r.source = "built-in rules";
        return r;
    }();
    return rules;
}

Rules RulesFromJsonText(const std::string& text, const std::string& file) {
    return RulesFromJson(ParseJsonText(text, file), file, "");
}

ordered_json RulesToJson(const Rules& rules) {
    ordered_json out;
    ordered_json terrain = ordered_json::array();
    for (const TerrainRule& t : rules.terrain) {
        ordered_json e;
        // AppendCode would give a surrogate three bytes that are not valid UTF-8, and the JSON
        // library throws when it writes such a string. As a number the code reads back through
        // CodeValue.
        if (t.code >= 0xD800 && t.code <= 0xDFFF) {
            e["code"] = t.code;  // no character of its own in UTF-8
        } else {
            std::string code;
            AppendCode(code, t.code);
            e["code"] = code;
        }
        e["category"] = t.category;
        e["name"] = t.name;
        e["colour"] = ColourText(t.colour);
        terrain.push_back(e);
    }
    ordered_json units = ordered_json::array();
    for (const UnitRule& u : rules.units) {
        ordered_json e;
        e["id"] = u.id;
        e["name"] = u.name;
        // A flag byte such as 5 is written as true and reads back as 1; both count as a city.
        e["isCity"] = u.isCity != 0;
        e["entries"] = u.entries;
        units.push_back(e);
    }
    out["terrain"] = terrain;
    out["units"] = units;
    return out;
}

std::string CodeName(uint16_t code) {
    // Space and DEL lie outside the range, so 0x20 becomes "U+0020" while 0x43 becomes "C".
    if (code > 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", code);
    return buffer;
}

std::string ColourText(Rgb c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
    return buffer;
}

std::string MissingTerrainMessage(const Rules& rules) {
    std::string all;
    for (uint16_t c : kRequiredTerrainCodes) all += (all.empty() ? "" : " ") + CodeName(c);
    // The list above must be complete before this search, since the message for the first missing
    // code quotes the whole of it.
    for (uint16_t c : kRequiredTerrainCodes) {
        if (!rules.FindTerrain(c)) {
            return rules.source + ": has no terrain type with code '" + CodeName(c) +
                   "'; the generator writes, and the library requires, all of " + all +
                   " (SetDatabases answered 25)";
        }
    }
    return rules.source + ": the library rejected the terrain types (SetDatabases answered 25)";
}

}  // namespace tarnvale::tool
