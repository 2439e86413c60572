// Runs the expected-result files of tests/data/vectors against a backend: the
// core directly (native tests) or the real exports of the shared library (the
// 32-bit test host). Every difference is reported, first one first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nativehost/MapHolder.h"
#include "vocabulary/ProgressReport.h"
#include "vocabulary/PlayerRecord.h"
#include "vocabulary/CityRecords.h"
#include "vocabulary/SquareRecord.h"
#include "vocabulary/ResourceRecord.h"

namespace tarnvale::testing {

// One progress callback as recorded: kind is title, stage, step or value.
struct ProgressEvent {
    std::string kind;
    std::string text;
    int32_t value = 0;
    bool operator==(const ProgressEvent& o) const {
        return kind == o.kind && text == o.text && value == o.value;
    }
};

// A progress table whose callbacks append to one global log.
const ProgressReporter* RecordingReporter();
std::vector<ProgressEvent>& RecordedProgress();

// What a backend must do: the library's sixteen operations, in host terms.
class VectorBackend {
public:
    virtual ~VectorBackend() = default;
    // Fresh library state whose first draw seeds with `seed`.
    virtual void Reset(uint32_t seed) = 0;
    // Builds the host databases of the vector's "databases" object.
    virtual void BuildDatabases(const nlohmann::json& databases) = 0;
    virtual int32_t SetDatabases() = 0;
    virtual void MakeMap(uint16_t** grid, const nlohmann::json& args, const ProgressReporter* progress) = 0;
    virtual void MakeUnitsAndMines(uint16_t** grid, const nlohmann::json& args, const PlayerRecord* players,
                                   const ProgressReporter* progress) = 0;
    virtual void AssignOwnersToCities(uint16_t** grid, const nlohmann::json& args, CityRecord* cities,
                                      const PlayerRecord* players, const ProgressReporter* progress) = 0;
    virtual std::vector<ResourceRecord> Resources() = 0;
    virtual std::vector<UnitRecord> Units() = 0;
    virtual std::vector<SquareRecord> KothRegion() = 0;
    virtual std::vector<SquareRecord> CtfSpawns() = 0;
    virtual int32_t RoadCount() = 0;
    virtual int32_t MineCount() = 0;
};

// The runs the core answers directly (a local WorldBuild, native databases).
class CoreBackend;
VectorBackend* NewCoreBackend();

// Loads tests/data/vectors/NAME.
nlohmann::json LoadVector(const std::string& directory, const std::string& name);
std::vector<std::string> VectorNames(const std::string& directory);

// Runs the whole vector; returns the differences found (empty: it passes).
std::vector<std::string> RunVector(VectorBackend& backend, const nlohmann::json& vector);

// Argument helpers shared by backends.
int32_t Arg(const nlohmann::json& args, const char* name);
std::vector<PlayerRecord> Players(const nlohmann::json& call);
std::vector<CityRecord> Cities(const nlohmann::json& call);

}  // namespace tarnvale::testing
