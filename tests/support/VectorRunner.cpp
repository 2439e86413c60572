/*
 * Replays a JSON test vector against a VectorBackend and gathers every mismatch it reports as a
 * line of text; an empty result means that no difference was found. RunVector seeds the backend,
 * builds the databases, and runs the calls in order on one map that lives through the whole
 * vector. Progress and grid are compared after each map, unit or owner call, while the resulting
 * lists are compared once, after the last call. Progress callbacks write to one log shared by the
 * whole process, so two vectors must not run at the same time.
 */
#include "support/VectorRunner.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace tarnvale::testing {

using nlohmann::json;

namespace {
// The callbacks receive no context pointer, so the events have to land in a variable they can all
// reach.
std::vector<ProgressEvent> gLog;
void OnTitle(const char* t) { gLog.push_back({"title", t, 0}); }
void OnStage(const char* t) { gLog.push_back({"stage", t, 0}); }
void OnStep(const char* t) { gLog.push_back({"step", t, 0}); }
void OnValue(int32_t v) { gLog.push_back({"value", "", v}); }
// Filled by position: the three text callbacks have the same signature, so a wrong order would
// compile and record events under the wrong kind.
const ProgressReporter kRecorder = {OnTitle, OnStage, OnStep, OnValue};

std::string Describe(const ProgressEvent& e) {
    return e.kind == "value" ? "[value " + std::to_string(e.value) + "]" : "[" + e.kind + " \"" + e.text + "\"]";
}

// Each expected event is a pair of kind and payload, such as ["value", 3] or ["stage", "text"].
// The payload goes to value or text according to the kind, and the other field keeps its default.
std::vector<ProgressEvent> ExpectedProgress(const json& list) {
    std::vector<ProgressEvent> out;
    for (const json& e : list) {
        ProgressEvent p;
        p.kind = e[0].get<std::string>();
        if (p.kind == "value") p.value = e[1].get<int32_t>();
        else p.text = e[1].get<std::string>();
        out.push_back(p);
    }
    return out;
}

// Reports the first differing event only, because one missing event shifts all that follow. The
// counts are compared only when the shared front part agrees: 5 events against 7 with the first 5
// equal gives one line about the count.
void CompareProgress(const std::string& where, const std::vector<ProgressEvent>& got, const json& expected,
                     std::vector<std::string>& diffs) {
    const std::vector<ProgressEvent> want = ExpectedProgress(expected);
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
        if (!(got[i] == want[i])) {
            diffs.push_back(where + ": progress #" + std::to_string(i) + " is " + Describe(got[i]) + ", expected " +
                            Describe(want[i]));
            return;
        }
    }
    if (got.size() != want.size()) {
        diffs.push_back(where + ": " + std::to_string(got.size()) + " progress callbacks, expected " +
                        std::to_string(want.size()));
    }
}

std::string RowString(const std::string& row) { return row; }

// Compares row by row and stops at the first differing row; a wrong number of rows ends the
// comparison before any row is read.
void CompareGrid(const std::string& where, const MapHolder& map, const json& expected, std::vector<std::string>& diffs) {
    const std::vector<std::string> rows = map.Rows();
    if (expected.size() != rows.size()) {
        diffs.push_back(where + ": grid has " + std::to_string(rows.size()) + " rows, expected " +
                        std::to_string(expected.size()));
        return;
    }
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::string want = expected[y].get<std::string>();
        if (want != rows[y]) {
            // Finds the first differing column. "CCsC" against "CCfC" gives x = 2; when one row is
            // the beginning of the other, x is the length of the shorter one.
            size_t x = 0;
            while (x < want.size() && x < rows[y].size() && want[x] == rows[y][x]) ++x;
            diffs.push_back(where + ": grid differs first at (" + std::to_string(x) + ", " + std::to_string(y) +
                            "): row is " + RowString(rows[y]) + ", expected " + want);
            return;
        }
    }
}

// Whole objects are compared, so these keys must match those in the vectors exactly; a field added
// here makes every vector without it differ. The padding is left out and checked by bytes in
// RunVector.
json CityJson(const CityRecord& c) {
    return json{{"hostId", c.hostId}, {"unitTypeId", c.unitTypeId}, {"x", c.x}, {"y", c.y}, {"owner", c.owner},
                {"isFirstCity", c.isFirstCity}, {"marked", c.marked}, {"size", c.size}, {"entryId", c.entryId}};
}

json UnitJson(const UnitRecord& u) {
    return json{{"owner", u.owner}, {"unitTypeId", u.unitTypeId}, {"x", u.x}, {"y", u.y}, {"marked", u.marked},
                {"isFirstCity", u.isFirstCity}, {"size", u.size}, {"entryId", u.entryId},
                {"reservedA", u.reservedA}, {"hostId", u.hostId}, {"reservedB", u.reservedB}};
}

// A wrong length does not end the comparison, unlike a wrong row count in CompareGrid: the shared
// front part is still searched, so one list can add two lines, its length and its first differing
// record.
void CompareList(const std::string& what, const json& got, const json& want, std::vector<std::string>& diffs) {
    if (got.size() != want.size()) {
        diffs.push_back("lists." + what + ": " + std::to_string(got.size()) + " records, expected " +
                        std::to_string(want.size()));
    }
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
        // The JSON library compares integers by value, so a 5 built from a signed field equals a 5
        // parsed as unsigned.
        if (got[i] != want[i]) {
            diffs.push_back("lists." + what + "[" + std::to_string(i) + "] is " + got[i].dump() + ", expected " +
                            want[i].dump());
            return;
        }
    }
}
}  // namespace

const ProgressReporter* RecordingReporter() { return &kRecorder; }
// This is the live log, not a copy. RunVector clears it before each call, so afterwards it holds
// the events of the last call only.
std::vector<ProgressEvent>& RecordedProgress() { return gLog; }

// Throws both when the file cannot be opened and when its text is not valid JSON.
json LoadVector(const std::string& directory, const std::string& name) {
    std::ifstream in(directory + "/" + name);
    if (!in) throw std::runtime_error("cannot read vector " + directory + "/" + name);
    return json::parse(in);
}

// A directory that cannot be opened gives an empty list, not an error. The names are sorted
// because readdir promises no order.
std::vector<std::string> VectorNames(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            // The length test must come first: for a shorter name, size() - 5 would wrap round and
            // compare would throw. It also drops a file named just ".json".
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads 64 bits and then narrows, so a slot may be written signed or unsigned: 4294967295 and -1
// both give -1. A missing name throws.
int32_t Arg(const json& args, const char* name) {
    const json& v = args.at(name);
    return static_cast<int32_t>(v.get<int64_t>());
}

std::vector<PlayerRecord> Players(const json& call) {
    std::vector<PlayerRecord> players;
    for (const json& p : call.at("players")) {
        PlayerRecord r;
        std::memset(&r, 0xA5, sizeof r);  // bytes the library must not read
        r.excluded = static_cast<uint8_t>(p.at("excluded").get<int>());
        r.cityQuota = p.at("cityQuota").get<int32_t>();
        players.push_back(r);
    }
    return players;
}

std::vector<CityRecord> Cities(const json& call) {
    std::vector<CityRecord> cities;
    for (const json& c : call.at("cities")) {
        CityRecord r;
        // Gives the padding a known value that is not zero, so that RunVector notices even a
        // library that clears it.
        std::memset(&r, 0xA5, sizeof r);
        r.hostId = static_cast<int32_t>(c.at("hostId").get<int64_t>());
        r.unitTypeId = static_cast<int32_t>(c.at("unitTypeId").get<int64_t>());
        r.x = static_cast<int32_t>(c.at("x").get<int64_t>());
        r.y = static_cast<int32_t>(c.at("y").get<int64_t>());
        r.owner = static_cast<int32_t>(c.at("owner").get<int64_t>());
        r.isFirstCity = static_cast<uint8_t>(c.at("isFirstCity").get<int>());
        r.marked = static_cast<uint8_t>(c.at("marked").get<int>());
        r.size = static_cast<int32_t>(c.at("size").get<int64_t>());
        r.entryId = static_cast<int32_t>(c.at("entryId").get<int64_t>());
        cities.push_back(r);
    }
    return cities;
}

// Returns the differences in the order found. Mismatched results do not stop the run, but a
// missing key throws.
std::vector<std::string> RunVector(VectorBackend& backend, const json& vector) {
    std::vector<std::string> diffs;
    backend.Reset(static_cast<uint32_t>(vector.at("seed").get<int64_t>()));
    if (!vector.at("databases").is_null()) backend.BuildDatabases(vector.at("databases"));

    const json& calls = vector.at("calls");
    const json& expect = vector.at("expect");
    // A placeholder until the first MakeMap. It stays outside the loop because later calls work on
    // the map that earlier ones left.
    MapHolder map(1, 1);
    for (size_t i = 0; i < calls.size(); ++i) {
        const json& call = calls[i];
        const json& want = expect.at(i);
        const std::string op = call.at("op").get<std::string>();
        const std::string where = "call " + std::to_string(i) + " (" + op + ")";
        const ProgressReporter* progress = nullptr;
        if (call.contains("progress") && call.at("progress").get<bool>()) progress = RecordingReporter();
        // Cleared even when the call has no reporter, so that such a call is compared with an
        // empty log and not with the events of the one before.
        gLog.clear();
        if (op == "SetDatabases") {
            const int32_t r = backend.SetDatabases();
            if (r != want.at("result").get<int32_t>()) {
                diffs.push_back(where + ": returned " + std::to_string(r) + ", expected " + want.at("result").dump());
            }
            // This operation touches neither map nor progress, so its expectation needs only a
            // result.
            continue;
        }
        const json& args = call.at("args");
        if (op == "MakeMap") {
            map = MapHolder(Arg(args, "width"), Arg(args, "height"), 0x3F3F);
            backend.MakeMap(map.grid(), args, progress);
        } else if (op == "MakeUnitsAndMines") {
            std::vector<PlayerRecord> players = Players(call);
            backend.MakeUnitsAndMines(map.grid(), args, players.data(), progress);
        } else if (op == "AssignOwnersToCities") {
            std::vector<PlayerRecord> players = Players(call);
            std::vector<CityRecord> cities = Cities(call);
            // Kept to compare the padding bytes, which CityJson does not show.
            const std::vector<CityRecord> before = cities;
            backend.AssignOwnersToCities(map.grid(), args, cities.data(), players.data(), progress);
            const json& wantCities = want.at("cities");
            for (size_t c = 0; c < cities.size() && c < wantCities.size(); ++c) {
                const json got = CityJson(cities[c]);
                if (got != wantCities[c]) {
                    diffs.push_back(where + ": city " + std::to_string(c) + " is " + got.dump() + ", expected " +
                                    wantCities[c].dump());
                    // Later cities are not compared after the first difference, and their padding
                    // is not looked at either.
                    break;
                }
                if (std::memcmp(cities[c].padding, before[c].padding, 2) != 0) {
                    diffs.push_back(where + ": city " + std::to_string(c) + " padding written");
                }
            }
        } else {
            diffs.push_back(where + ": unknown operation");
            continue;
        }
        CompareProgress(where, gLog, want.at("progress"), diffs);
        CompareGrid(where, map, want.at("grid"), diffs);
    }

    // Read once after all calls, so the lists show the final state; what a call in between did to
    // them is not compared.
    const json& lists = vector.at("lists");
    json resources = json::array();
    // Each record becomes a plain array: value 3 at (5, 7) is [3, 5, 7].
    for (const ResourceRecord& r : backend.Resources()) resources.push_back({r.value, r.x, r.y});
    CompareList("resources", resources, lists.at("resources"), diffs);
    json units = json::array();
    for (const UnitRecord& u : backend.Units()) units.push_back(UnitJson(u));
    CompareList("units", units, lists.at("units"), diffs);
    json koth = json::array();
    for (const SquareRecord& s : backend.KothRegion()) koth.push_back({s.x, s.y});
    CompareList("kothRegion", koth, lists.at("kothRegion"), diffs);
    json ctf = json::array();
    for (const SquareRecord& s : backend.CtfSpawns()) ctf.push_back({s.x, s.y});
    CompareList("ctfSpawns", ctf, lists.at("ctfSpawns"), diffs);
    if (backend.RoadCount() != lists.at("roads").get<int32_t>()) diffs.push_back("lists.roads count differs");
    if (backend.MineCount() != lists.at("mines").get<int32_t>()) diffs.push_back("lists.mines count differs");
    return diffs;
}

}  // namespace tarnvale::testing
