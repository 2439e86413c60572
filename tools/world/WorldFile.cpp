/*
 * Turns a World into the text of its world file and back. Writing builds an ordered JSON tree in
 * the order the file shows its fields, then lays it out with line breaks of its own. Reading
 * parses the text, checks format and version, and takes the map size before everything measured
 * against it: grid rows, resources, units and square lists. Both directions spell out the field
 * names by hand, so a field added to one needs its counterpart in the other. Settings blocks
 * absent from the file stay empty in the World and are left out again on writing.
 */
#include "tools/world/WorldFile.h"

#include <algorithm>

#include "tools/world/ToolError.h"
#include "tools/world/JsonFields.h"

namespace tarnvale::tool {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// ---- Writing ---------------------------------------------------------------
//
// The layout is fixed so that the same world always gives the same bytes and
// a diff between two worlds is readable: small objects and lists of numbers
// on one line, one record or map row per line, two spaces of indent.

bool IsScalar(const ordered_json& v) { return !v.is_object() && !v.is_array(); }

// Writes v on one line with a space after each comma and colon, which the library's dump() without
// an indent leaves out: {"x": 3, "y": 5}. Keys go through dump() too, so they come out quoted and
// escaped.
std::string Compact(const ordered_json& v) {
    if (v.is_object()) {
        std::string out = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            out += (first ? "" : ", ") + ordered_json(it.key()).dump() + ": " + Compact(it.value());
            first = false;
        }
        return out + "}";
    }
    if (v.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Compact(v[i]);
        return out + "]";
    }
    return v.dump();
}

// Decides whether Layout may keep v whole on one line. A scalar always may; a container may hold
// scalars and lists of scalars, but no object, and its text must be at most 100 bytes. An empty
// list or object passes, so Layout's own branches only see containers with something in them.
bool FitsOneLine(const ordered_json& v) {
    if (IsScalar(v)) return true;
    // Map rows always one per line, however small the map.
    if (v.is_array() && v.size() > 1 && v[0].is_string()) return false;
    for (const auto& e : v) {
        if (e.is_object()) return false;
        if (e.is_array() && !std::all_of(e.begin(), e.end(), IsScalar)) return false;
    }
    return Compact(v).size() <= 100;
}

// Appends v to out, either on one line or broken up with its members two spaces further in. The
// caller has already written the indent and the key, so only later lines and the closing bracket
// get an indent here.
void Layout(const ordered_json& v, int indent, std::string& out) {
    if (FitsOneLine(v)) {
        out += Compact(v);
        return;
    }
    const std::string inner(static_cast<size_t>(indent) + 2, ' ');
    if (v.is_array()) {
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += inner;
            // A record per line; a list of larger objects is laid out in full.
            bool flat = IsScalar(v[i]) || FitsOneLine(v[i]);
            // An object in a list is judged without the 100-byte limit: a unit record runs past
            // 100 bytes by its key names and punctuation alone, yet stays on one line. A member
            // that is an object, or a list of anything but scalars, sends it to Layout instead.
            if (v[i].is_object()) {
                flat = std::all_of(v[i].begin(), v[i].end(), [](const ordered_json& e) {
                    return IsScalar(e) || (e.is_array() && std::all_of(e.begin(), e.end(), IsScalar));
                });
            }
            if (flat) out += Compact(v[i]);
            else Layout(v[i], indent + 2, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(indent), ' ') + "]";
        return;
    }
    out += "{\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        out += inner + ordered_json(it.key()).dump() + ": ";
        Layout(it.value(), indent + 2, out);
        out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + "}";
}

// A random setting is stored as the word alone, so the number kept beside it in Setting does not
// survive writing and reading.
ordered_json SettingJson(const Setting& s) { return s.random ? ordered_json("random") : ordered_json(s.value); }

// null stands for a value the run never settled; OptionalPercent turns it back into an empty
// optional.
ordered_json OptionalJson(const std::optional<int32_t>& v) { return v ? ordered_json(*v) : ordered_json(nullptr); }

ordered_json SquareListJson(const std::vector<SquareRecord>& squares) {
    // Starts as an array, because a default ordered_json is null and an empty list would then be
    // written as null instead of [].
    ordered_json list = ordered_json::array();
    for (const SquareRecord& s : squares) list.push_back(ordered_json{{"x", s.x}, {"y", s.y}});
    return list;
}

// ---- Reading ---------------------------------------------------------------

constexpr int64_t kInt32Min = INT32_MIN;
// These two are the bounds for fields that may hold any 32-bit number, so that the cast to int32_t
// after reading loses nothing.
constexpr int64_t kInt32Max = INT32_MAX;
constexpr size_t kMaxPlayers = 64;
constexpr size_t kMaxListRecords = 1000000;

// Reads a setting written as a whole number 0..100 or the word "random". A missing one takes the
// fallback, which the caller fills from the struct's defaults, so a makeMap without waterPercent
// gets 55. With "random" the fallback's number is kept but not in use.
Setting SettingFrom(ObjectReader& r, const char* name, Setting fallback) {
    if (!r.Has(name)) {
        r.Ignore(name);
        return fallback;
    }
    const json& v = r.Get(name);
    if (v.is_string() && v.get<std::string>() == "random") return Setting{true, fallback.value};
    // A number with a decimal point, such as 40.0, parses as floating point and is refused here.
    // Fail must not return, or IntValue would run on a value of the wrong type.
    if (!v.is_number_integer())
        r.Fail(r.Path(name), "expected a number 0..100 or \"random\", found " + Shown(v));
    return Setting{false, static_cast<int32_t>(IntValue(v, 0, 100, r.file(), r.Path(name)))};
}

std::optional<int32_t> OptionalPercent(ObjectReader& r, const char* name) {
    if (!r.Has(name) || r.Get(name).is_null()) {
        r.Ignore(name);
        return std::nullopt;
    }
    return static_cast<int32_t>(r.Int(name, 0, 100));
}

// Called before the loop over a list, so an oversized one is refused before any of its records is
// built.
void CheckCount(const ObjectReader& r, const char* name, const json& list, size_t limit) {
    if (list.size() > limit)
        r.Fail(r.Path(name), "holds " + std::to_string(list.size()) + " records, more than the " +
                                 std::to_string(limit) + " the tool reads");
}

// Reads an optional list of squares; a missing list gives an empty vector. w must already hold its
// width and height, since they bound each coordinate: on a map 80 wide, x may be 0..79.
std::vector<SquareRecord> SquaresFrom(ObjectReader& top, const char* name, const World& w) {
    std::vector<SquareRecord> out;
    const json* list = top.OptionalArray(name);
    if (!list) return out;
    CheckCount(top, name, *list, kMaxListRecords);
    for (size_t i = 0; i < list->size(); ++i) {
        ObjectReader r((*list)[i], top.file(), IndexPath(top.Path(name), i));
        SquareRecord s;
        s.x = static_cast<int32_t>(r.Int("x", 0, w.width - 1));
        s.y = static_cast<int32_t>(r.Int("y", 0, w.height - 1));
        r.Finish();
        out.push_back(s);
    }
    return out;
}

}  // namespace

const char* ProgramVersion() {
#ifdef TARNVALE_VERSION
    return TARNVALE_VERSION;
#else
    return "unknown";
#endif
}

std::string ToolProgramName() { return std::string("tarnvale ") + ProgramVersion(); }

// Builds the tree from top to bottom in file order, as ordered_json keeps keys in the order they
// are added; moving a statement changes the bytes written. w.codes must hold width * height
// entries, because At does not check its index.
std::string WorldToJsonText(const World& w, const ordered_json& report, const std::string& program) {
    ordered_json j;
    j["format"] = "tarnvale world";
    j["version"] = kWorldFormatVersion;
    j["program"] = program;
    if (w.seed) j["seed"] = *w.seed;
    j["map"] = ordered_json{{"width", w.width}, {"height", w.height}, {"wrapX", w.wrapX}, {"wrapY", w.wrapY}};
    if (w.makeMap) {
        const MapSettings& m = *w.makeMap;
        ordered_json mm;
        mm["waterPercent"] = SettingJson(m.waterPercent);
        mm["fragmentation"] = SettingJson(m.fragmentation);
        mm["elevation"] = SettingJson(m.elevation);
        mm["temperature"] = SettingJson(m.temperature);
        mm["wetness"] = SettingJson(m.wetness);
        mm["resourceLevel"] = SettingJson(m.resourceLevel);
        mm["makeResources"] = m.makeResources;
        // The resolved values live outside makeMap in World but are stored inside it in the file,
        // so they are written only when makeMap is set.
        const ResolvedSettings& r = w.resolved;
        mm["resolved"] = ordered_json{{"landPercent", OptionalJson(r.landPercent)},
                                      {"fragmentation", OptionalJson(r.fragmentation)},
                                      {"elevation", OptionalJson(r.elevation)},
                                      {"temperature", OptionalJson(r.temperature)},
                                      {"wetness", OptionalJson(r.wetness)},
                                      {"resourceLevel", OptionalJson(r.resourceLevel)}};
        j["makeMap"] = mm;
    }
    if (w.settle) {
        const SettleSettings& s = *w.settle;
        ordered_json su;
        su["cityCount"] = s.cityCount;
        su["citySize"] = s.citySize;
        su["citySizeSpread"] = s.citySizeSpread;
        su["entryChance"] = s.entryChance;
        su["clusterCities"] = s.clusterCities;
        su["flagFirstCities"] = s.flagFirstCities;
        su["markCities"] = s.markCities;
        su["markCount"] = s.markCount;
        su["makeCtfSpawns"] = s.makeCtfSpawns;
        su["ctfSpawnCount"] = s.ctfSpawnCount;
        su["makeKothRegion"] = s.makeKothRegion;
        su["kothSquareCount"] = s.kothSquareCount;
        j["makeUnitsAndMines"] = su;
    }
    if (w.assign) {
        j["assignOwnersToCities"] = ordered_json{{"seed", w.assign->seed},
                                                 {"clusterCities", w.assign->clusterCities},
                                                 {"flagFirstCities", w.assign->flagFirstCities},
                                                 {"resetFirstCities", w.assign->resetFirstCities}};
    }
    ordered_json players = ordered_json::array();
    for (const PlayerSpec& p : w.players)
        players.push_back(ordered_json{{"excluded", p.excluded != 0}, {"cityQuota", p.cityQuota}});
    j["players"] = players;

    ordered_json rows = ordered_json::array();
    for (int32_t y = 0; y < w.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < w.width; ++x) AppendCode(row, w.At(x, y));
        rows.push_back(row);
    }
    j["grid"] = rows;

    ordered_json resources = ordered_json::array();
    for (const ResourceRecord& r : w.resources)
        resources.push_back(ordered_json{{"value", r.value}, {"x", r.x}, {"y", r.y}});
    // Always written empty, like mines below; the reader accepts both only when empty or absent.
    j["roads"] = ordered_json::array();
    j["resources"] = resources;
    j["mines"] = ordered_json::array();
    ordered_json units = ordered_json::array();
    for (const UnitRecord& u : w.units) {
        units.push_back(ordered_json{{"owner", u.owner},
                                     {"unitTypeId", u.unitTypeId},
                                     {"x", u.x},
                                     {"y", u.y},
                                     {"marked", u.marked},
                                     {"isFirstCity", u.isFirstCity},
                                     {"size", u.size},
                                     {"entryId", u.entryId},
                                     {"reservedA", u.reservedA},
                                     {"hostId", u.hostId},
                                     {"reservedB", u.reservedB}});
    }
    j["units"] = units;
    j["kothRegion"] = SquareListJson(w.kothRegion);
    j["ctfSpawns"] = SquareListJson(w.ctfSpawns);
    if (w.rules) j["rules"] = RulesToJson(*w.rules);
    if (!report.is_null()) j["report"] = report;

    std::string out;
    Layout(j, 0, out);
    return out + "\n";
}

World WorldFromJsonText(const std::string& text, const std::string& file) {
    const json j = ParseJsonText(text, file);
    ObjectReader top(j, file, "");
    World w;

    // Checked before anything else, so that some other JSON file is refused for what it is and not
    // for a field it lacks further on.
    const std::string format = top.String("format");
    if (format != "tarnvale world") top.Fail("format", "expected \"tarnvale world\", found " + Shown(json(format)));
    const int64_t version = top.Int("version", 1, INT32_MAX);
    // Version 1 is both the lowest that Int is told to allow and the current one, so whatever
    // differs is newer. Once the constant is raised, older versions end up here too and need a
    // message or a reading path of their own.
    if (version != kWorldFormatVersion)
        top.Fail("version", "version " + std::to_string(version) + " is newer than this tool reads (" +
                                std::to_string(kWorldFormatVersion) + ")");
    if (top.Has("seed")) w.seed = static_cast<uint32_t>(top.Int("seed", 0, UINT32_MAX));

    {
        ObjectReader m(top.Get("map"), file, "map");
        w.width = static_cast<int32_t>(m.Int("width", 1, 4096));
        w.height = static_cast<int32_t>(m.Int("height", 1, 4096));
        w.wrapX = m.Bool("wrapX", false);
        w.wrapY = m.Bool("wrapY", false);
        m.Finish();
    }

    if (top.Has("makeMap")) {
        ObjectReader m(top.Get("makeMap"), file, "makeMap");
        MapSettings s;
        s.waterPercent = SettingFrom(m, "waterPercent", s.waterPercent);
        s.fragmentation = SettingFrom(m, "fragmentation", s.fragmentation);
        s.elevation = SettingFrom(m, "elevation", s.elevation);
        s.temperature = SettingFrom(m, "temperature", s.temperature);
        s.wetness = SettingFrom(m, "wetness", s.wetness);
        s.resourceLevel = SettingFrom(m, "resourceLevel", s.resourceLevel);
        s.makeResources = m.Bool("makeResources", s.makeResources);
        if (m.Has("resolved")) {
            ObjectReader r(m.Get("resolved"), file, m.Path("resolved"));
            w.resolved.landPercent = OptionalPercent(r, "landPercent");
            w.resolved.fragmentation = OptionalPercent(r, "fragmentation");
            w.resolved.elevation = OptionalPercent(r, "elevation");
            w.resolved.temperature = OptionalPercent(r, "temperature");
            w.resolved.wetness = OptionalPercent(r, "wetness");
            w.resolved.resourceLevel = OptionalPercent(r, "resourceLevel");
            r.Finish();
        }
        m.Finish();
        w.makeMap = s;
    }
    if (top.Has("makeUnitsAndMines")) {
        ObjectReader m(top.Get("makeUnitsAndMines"), file, "makeUnitsAndMines");
        SettleSettings s;
        // The counts and chances take the full 32-bit range, not 0..100, because values outside it
        // carry meaning: entryChance 101 means always, and kothSquareCount -1 an empty region.
        s.cityCount = static_cast<int32_t>(m.Int("cityCount", kInt32Min, kInt32Max, s.cityCount));
        s.citySize = static_cast<int32_t>(m.Int("citySize", kInt32Min, kInt32Max, s.citySize));
        s.citySizeSpread = static_cast<int32_t>(m.Int("citySizeSpread", kInt32Min, kInt32Max, s.citySizeSpread));
        s.entryChance = static_cast<int32_t>(m.Int("entryChance", kInt32Min, kInt32Max, s.entryChance));
        s.clusterCities = m.Bool("clusterCities", s.clusterCities);
        s.flagFirstCities = m.Bool("flagFirstCities", s.flagFirstCities);
        s.markCities = m.Bool("markCities", s.markCities);
        s.markCount = static_cast<int32_t>(m.Int("markCount", kInt32Min, kInt32Max, s.markCount));
        s.makeCtfSpawns = m.Bool("makeCtfSpawns", s.makeCtfSpawns);
        s.ctfSpawnCount = static_cast<int32_t>(m.Int("ctfSpawnCount", kInt32Min, kInt32Max, s.ctfSpawnCount));
        s.makeKothRegion = m.Bool("makeKothRegion", s.makeKothRegion);
        s.kothSquareCount = static_cast<int32_t>(m.Int("kothSquareCount", kInt32Min, kInt32Max, s.kothSquareCount));
        m.Finish();
        w.settle = s;
    }
    if (top.Has("assignOwnersToCities")) {
        ObjectReader m(top.Get("assignOwnersToCities"), file, "assignOwnersToCities");
        AssignSettings s;
        // Unlike the top-level seed, a missing one here becomes 0, as AssignSettings has no way to
        // mark it unknown.
        s.seed = static_cast<uint32_t>(m.Int("seed", 0, UINT32_MAX, 0));
        s.clusterCities = m.Bool("clusterCities", s.clusterCities);
        s.flagFirstCities = m.Bool("flagFirstCities", s.flagFirstCities);
        s.resetFirstCities = m.Bool("resetFirstCities", s.resetFirstCities);
        m.Finish();
        w.assign = s;
    }
    if (const json* players = top.OptionalArray("players")) {
        CheckCount(top, "players", *players, kMaxPlayers);
        for (size_t i = 0; i < players->size(); ++i) {
            ObjectReader r((*players)[i], file, IndexPath("players", i));
            PlayerSpec p;
            // excluded may be left out and then means taking part; cityQuota is given no such
            // fallback.
            p.excluded = r.Has("excluded") ? FlagByte(r.Get("excluded"), file, r.Path("excluded")) : 0;
            p.cityQuota = static_cast<int32_t>(r.Int("cityQuota", kInt32Min, kInt32Max));
            r.Finish();
            w.players.push_back(p);
        }
    }

    const json& rows = top.Array("grid");
    // Checked before the rows are indexed, because indexing a const json array past its end is
    // undefined.
    if (rows.size() != static_cast<size_t>(w.height))
        top.Fail("grid", "holds " + std::to_string(rows.size()) + " rows, but map.height is " +
                             std::to_string(w.height));
    // The cast makes the product a size_t. Square (3, 2) on a map 80 wide lands at 2 * 80 + 3 =
    // 163, the index At uses.
    w.codes.resize(static_cast<size_t>(w.width) * w.height);
    std::vector<uint16_t> row;
    for (int32_t y = 0; y < w.height; ++y) {
        const std::string path = IndexPath("grid", static_cast<size_t>(y));
        const json& r = rows[static_cast<size_t>(y)];
        if (!r.is_string()) top.Fail(path, "expected a row of terrain codes \"SsC...\", found " + Shown(r));
        if (!DecodeCodes(r.get<std::string>(), row))
            top.Fail(path, "holds a character beyond the 16-bit terrain codes");
        // Counts decoded codes, not bytes: a code above 127 takes more than one byte in UTF-8.
        if (row.size() != static_cast<size_t>(w.width))
            top.Fail(path, "holds " + std::to_string(row.size()) + " squares, but map.width is " +
                               std::to_string(w.width));
        for (int32_t x = 0; x < w.width; ++x) w.codes[static_cast<size_t>(y) * w.width + x] = row[static_cast<size_t>(x)];
    }

    // The keys are accepted so that files written here can be read again, but a World has nowhere
    // to put their records.
    for (const char* empty : {"roads", "mines"}) {
        if (const json* list = top.OptionalArray(empty)) {
            if (!list->empty()) top.Fail(empty, "the library makes no " + std::string(empty) + "; expected []");
        }
    }
    if (const json* list = top.OptionalArray("resources")) {
        CheckCount(top, "resources", *list, kMaxListRecords);
        for (size_t i = 0; i < list->size(); ++i) {
            ObjectReader r((*list)[i], file, IndexPath("resources", i));
            ResourceRecord res;
            res.value = static_cast<int32_t>(r.Int("value", kInt32Min, kInt32Max));
            res.x = static_cast<int32_t>(r.Int("x", 0, w.width - 1));
            res.y = static_cast<int32_t>(r.Int("y", 0, w.height - 1));
            r.Finish();
            w.resources.push_back(res);
        }
    }
    if (const json* list = top.OptionalArray("units")) {
        CheckCount(top, "units", *list, kMaxListRecords);
        for (size_t i = 0; i < list->size(); ++i) {
            ObjectReader r((*list)[i], file, IndexPath("units", i));
            UnitRecord u{};
            // Only x and y come without a fallback, so {"x": 3, "y": 5} is a complete unit: no
            // owner, type 0, size 1 and no entry.
            u.owner = static_cast<int32_t>(r.Int("owner", kInt32Min, kInt32Max, kNoOwner));
            u.unitTypeId = static_cast<int32_t>(r.Int("unitTypeId", kInt32Min, kInt32Max, 0));
            u.x = static_cast<int32_t>(r.Int("x", 0, w.width - 1));
            u.y = static_cast<int32_t>(r.Int("y", 0, w.height - 1));
            u.marked = r.Has("marked") ? FlagByte(r.Get("marked"), file, r.Path("marked")) : 0;
            u.isFirstCity = r.Has("isFirstCity") ? FlagByte(r.Get("isFirstCity"), file, r.Path("isFirstCity")) : 0;
            r.Ignore("marked");
            r.Ignore("isFirstCity");
            u.size = static_cast<int32_t>(r.Int("size", kInt32Min, kInt32Max, 1));
            u.entryId = static_cast<int32_t>(r.Int("entryId", kInt32Min, kInt32Max, kNoEntry));
            u.reservedA = static_cast<int32_t>(r.Int("reservedA", kInt32Min, kInt32Max, -1));
            u.hostId = static_cast<int32_t>(r.Int("hostId", kInt32Min, kInt32Max, -1));
            u.reservedB = static_cast<int32_t>(r.Int("reservedB", kInt32Min, kInt32Max, 3));
            r.Finish();
            w.units.push_back(u);
        }
    }
    w.kothRegion = SquaresFrom(top, "kothRegion", w);
    w.ctfSpawns = SquaresFrom(top, "ctfSpawns", w);
    if (top.Has("rules")) w.rules = RulesFromJson(top.Get("rules"), file, "rules");
    // What these three hold is not kept: writing the world again names the program passed to
    // WorldToJsonText and stores only a report passed to it.
    top.Ignore("comment");
    top.Ignore("report");
    top.Ignore("program");
    // Comes last, after each known key has been read or ignored; a new field needs its own line
    // above this.
    top.Finish();
    return w;
}

}  // namespace tarnvale::tool
