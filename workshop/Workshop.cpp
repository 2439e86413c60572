// The workshop's module: the functions the page's script calls, on the world
// tool's own world making, world file, report and pictures.
//
// The module holds one world at a time, the last one made. Texts are handed
// out as NUL-terminated UTF-8 that stays valid until the next call of the
// same function; pictures as RGBA bytes (what a canvas takes) that stay
// valid until the next picture. Every function that can fail answers with a
// JSON object holding "error" instead of throwing into the script.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/world/GameRules.h"
#include "tools/world/LandMassReport.h"
#include "tools/world/RunWatch.h"
#include "tools/world/ToolError.h"
#include "tools/world/WorldFile.h"
#include "tools/world/WorldMaking.h"
#include "tools/world/WorldPicture.h"
#include "tools/world/WorldReport.h"
#include "workshop/Settings.h"


namespace tarnvale::workshop {

using namespace tarnvale::tool;

namespace {

struct Held {
    std::optional<World> world;
    std::optional<ReportFigures> figures; // the report's figures of `world`
    std::optional<LandAnalysis> land;   // made on the first question about a square
    std::vector<int32_t> cityAt;        // per square, row by row: unit index, -1 = none; made with `land`
    std::vector<uint8_t> rgba;          // the last picture
    int pictureWidth = 0, pictureHeight = 0;
    std::string text[4];                // one answer buffer per text function
};

Held& held() {
    static Held h;
    return h;
}

enum TextSlot { kAnswer, kWorldFile, kReport, kSquare };

const char* Answer(TextSlot slot, std::string text) {
    held().text[slot] = std::move(text);
    return held().text[slot].c_str();
}

const char* ErrorAnswer(TextSlot slot, const std::string& message) {
    return Answer(slot, nlohmann::json{{"error", message}}.dump());
}

const Rules& WorkshopRules() { return BuiltInRules(); }

// The land masses and the city of each square, for pointing at squares.
void PrepareSquares() {
    Held& h = held();
    if (h.land || !h.world) return;
    const World& w = *h.world;
    h.land = AnalyseLand(w, WorkshopRules());
    h.cityAt.assign(static_cast<size_t>(w.width) * w.height, -1);
    for (size_t i = 0; i < w.units.size(); ++i) {
        const UnitRecord& u = w.units[i];
        if (u.x < 0 || u.y < 0 || u.x >= w.width || u.y >= w.height) continue;
        int32_t& slot = h.cityAt[static_cast<size_t>(u.y) * w.width + u.x];
        if (slot < 0) slot = static_cast<int32_t>(i);
    }
}

// The picture's map area (no margin) as RGBA; with `legend`, the whole
// picture as the tool writes it, legend and margin included.
void HoldPicture(const Image& image, bool whole, int scale) {
    Held& h = held();
    const World& w = *h.world;
    const int left = whole ? 0 : MapLeft(), top = whole ? 0 : MapTop("", scale);
    const int width = whole ? image.width : w.width * scale, height = whole ? image.height : w.height * scale;
    h.rgba.resize(static_cast<size_t>(width) * height * 4);
    uint8_t* out = h.rgba.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = image.rgb.data() + (static_cast<size_t>(top + y) * image.width + left) * 3;
        for (int x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    h.pictureWidth = width;
    h.pictureHeight = height;
}

// What the library drew or used for each map setting, under the settings'
// names; water-percent gives the land share it resolved to.
nlohmann::json ResolvedJson(const ResolvedSettings& r) {
    nlohmann::json out = nlohmann::json::object();
    const auto put = [&](const char* name, const std::optional<int32_t>& v) {
        if (v) out[name] = *v;
    };
    put("water-percent", r.landPercent);
    put("fragmentation", r.fragmentation);
    put("elevation", r.elevation);
    put("temperature", r.temperature);
    put("wetness", r.wetness);
    put("resource-level", r.resourceLevel);
    return out;
}

}  // namespace

extern "C" {

// The settings table the page builds its controls from (JSON array).
EMSCRIPTEN_KEEPALIVE const char* workshop_settings() { return Answer(kAnswer, SettingTableJson().dump()); }

// Makes the world of `settingsJson` (see Settings.h). The answer is
// {"seed", "width", "height", "scale", "fairness", "resolved"} (scale: the
// scale of the tool's picture of this map; resolved: see ResolvedJson) or
// {"error"}; on an error the world held before stays.
EMSCRIPTEN_KEEPALIVE const char* workshop_make(const char* settingsJson, uint32_t fallbackSeed) {
    try {
        PageRequest page = ReadSettings(nlohmann::json::parse(settingsJson));
        page.request.seed = page.seed.value_or(fallbackSeed);
        RunObserver observer(nullptr, nullptr);
        World world = Generate(page.request, WorkshopRules(), observer);
        ReportFigures figures = ComputeReport(world, WorkshopRules(), page.radius);
        Held& h = held();
        h.world = std::move(world);
        h.figures = std::move(figures);
        h.land.reset();
        h.cityAt.clear();
        return Answer(kAnswer, nlohmann::json{{"seed", page.request.seed},
                                              {"width", h.world->width},
                                              {"height", h.world->height},
                                              {"scale", DefaultPictureScale(h.world->width, h.world->height)},
                                              {"fairness", TenthsValue(h.figures->fairnessTenths)},
                                              {"resolved", ResolvedJson(h.world->resolved)}}
                                   .dump());
    } catch (const std::exception& e) {
        return ErrorAnswer(kAnswer, e.what());
    }
}

// The world file of the world held, as `tarnvale generate --json` writes it
// but for the program it names.
EMSCRIPTEN_KEEPALIVE const char* workshop_world_file() {
    if (!held().world) return "";
    return Answer(kWorldFile, WorldToJsonText(*held().world, ReportJson(*held().world, *held().figures),
                                              std::string("tarnvale workshop ") + ProgramVersion()));
}

// The tool's report of the world held: {"text": as the tool prints it,
// "report": as --report json gives it}.
EMSCRIPTEN_KEEPALIVE const char* workshop_report() {
    const Held& h = held();
    if (!h.world) return "";
    return Answer(kReport, nlohmann::ordered_json{{"text", ReportText(*h.world, *h.figures)},
                                                  {"report", ReportJson(*h.world, *h.figures)}}
                               .dump());
}

// The fairness score of every seed `first`, `first` + 1, ... (`count`
// seeds, wrapping past 4294967295) with the settings of `settingsJson`, each
// world made as workshop_make makes it: {"scores": [tenths, ...]} in seed
// order, or {"error"}. The world held is left alone.
EMSCRIPTEN_KEEPALIVE const char* workshop_scores(const char* settingsJson, uint32_t first, int32_t count) {
    try {
        PageRequest page = ReadSettings(nlohmann::json::parse(settingsJson));
        nlohmann::json scores = nlohmann::json::array();
        for (int32_t i = 0; i < count; ++i) {
            page.request.seed = first + static_cast<uint32_t>(i);
            RunObserver observer(nullptr, nullptr);
            const World world = Generate(page.request, WorkshopRules(), observer);
            scores.push_back(ComputeReport(world, WorkshopRules(), page.radius).fairnessTenths);
        }
        return Answer(kAnswer, nlohmann::json{{"scores", scores}}.dump());
    } catch (const std::exception& e) {
        return ErrorAnswer(kAnswer, e.what());
    }
}

// Draws the world held at `scale` pixels per square: the map area only, or
// with `whole` the tool's whole picture with its margin and legend (then a
// negative scale -k also works: one pixel per k x k block, as the tool draws
// long maps). Returns
// the RGBA bytes; workshop_picture_width/height give their size.
EMSCRIPTEN_KEEPALIVE const uint8_t* workshop_draw(int scale, int whole) {
    Held& h = held();
    if (!h.world || scale == 0 || scale < -64 || scale > 64 || (scale < 0 && !whole)) return nullptr;
    HoldPicture(DrawWorld(*h.world, WorkshopRules(), scale, "", whole != 0), whole != 0, scale);
    return h.rgba.data();
}
EMSCRIPTEN_KEEPALIVE int workshop_picture_width() { return held().pictureWidth; }
EMSCRIPTEN_KEEPALIVE int workshop_picture_height() { return held().pictureHeight; }

// What stands on square (x, y): its code and terrain, its land mass (number
// and squares, or none) and the city on it with its owner, as JSON.
EMSCRIPTEN_KEEPALIVE const char* workshop_square(int32_t x, int32_t y) {
    Held& h = held();
    if (!h.world || x < 0 || y < 0 || x >= h.world->width || y >= h.world->height)
        return ErrorAnswer(kSquare, "no such square");
    PrepareSquares();
    const World& w = *h.world;
    const uint16_t code = w.At(x, y);
    const TerrainRule* terrain = WorkshopRules().FindTerrain(code);
    nlohmann::json out = {{"x", x}, {"y", y}, {"code", CodeName(code)}, {"terrain", terrain ? terrain->name : ""}};
    const int32_t mass = h.land->MassAt(w, x, y);
    if (mass >= 0) {
        const LandMassInfo& m = h.land->masses[static_cast<size_t>(mass)];
        out["landMass"] = {{"number", m.number}, {"squares", m.squares}};
    } else {
        out["landMass"] = nullptr;
    }
    const int32_t unit = h.cityAt[static_cast<size_t>(y) * w.width + x];
    if (unit >= 0) {
        const UnitRecord& u = w.units[static_cast<size_t>(unit)];
        const UnitRule* type = WorkshopRules().FindUnit(static_cast<uint16_t>(u.unitTypeId));
        out["city"] = {{"index", unit},
                       {"owner", u.owner},
                       {"type", type ? type->name : ""},
                       {"size", u.size},
                       {"firstCity", u.isFirstCity != 0},
                       {"marked", u.marked != 0}};
    } else {
        out["city"] = nullptr;
    }
    return Answer(kSquare, out.dump());
}

}  // extern "C"

}  // namespace tarnvale::workshop
