// The six result lists of the world builder and their count-and-fetch rules.
//
// Lists only grow: every make call appends, nothing clears, and a fetch
// copies without removing. A fetch writes count x record-size bytes into the
// host's buffer, record i at i x record-size.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "settlement/MakeUnitsAndMines.h"
#include "vocabulary/CityRecords.h"
#include "vocabulary/SquareRecord.h"
#include "vocabulary/ResourceRecord.h"
#include "vocabulary/RoadAndMineRecords.h"

namespace tarnvale {

// Never made by the library; only their sizes are fixed by the fetches.

template <typename Record>
class ResultList {
public:
    // Number of records; saturates at INT32_MAX rather than wrapping.
    int32_t Count() const {
        return records_.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX
                                                                : static_cast<int32_t>(records_.size());
    }

    // Copies every record, in order, whole, to the host's buffer.
    void Fetch(void* buffer) const {
        if (!buffer || records_.empty()) return;
        std::memcpy(buffer, records_.data(), records_.size() * sizeof(Record));
    }

    void Append(const Record& r) { records_.push_back(r); }
    const std::vector<Record>& records() const { return records_; }
    std::vector<Record>& mutableRecords() { return records_; }

private:
    std::vector<Record> records_;
};

// Units are copied field by field: bytes 18 and 19 of each record, its
// padding, keep whatever the host's buffer held.
template <>
inline void ResultList<UnitRecord>::Fetch(void* buffer) const {
    if (!buffer) return;
    auto* out = static_cast<unsigned char*>(buffer);
    for (const UnitRecord& r : records_) {
        const auto* in = reinterpret_cast<const unsigned char*>(&r);
        std::memcpy(out, in, 18);             // owner, unitTypeId, x, y, marked, isFirstCity
        std::memcpy(out + 20, in + 20, 20);  // size, entryId, reservedA, hostId, reservedB
        out += sizeof(UnitRecord);
    }
}

// The lists in their declared order.
struct ResultLists {
    ResultList<RoadRecord> roads;            // always empty
    ResultList<ResourceRecord> resources;    // MakeMap
    ResultList<MineRecord> mines;            // always empty
    ResultList<UnitRecord> units;            // MakeUnitsAndMines
    ResultList<SquareRecord> kothRegion;     // MakeUnitsAndMines
    ResultList<SquareRecord> ctfSpawns;      // MakeUnitsAndMines
};

// The three lists the settlement operation appends to.
inline SettlementLists SettlementListsOf(ResultLists& lists) {
    return SettlementLists{lists.units.mutableRecords(), lists.ctfSpawns.mutableRecords(),
                           lists.kothRegion.mutableRecords()};
}

}  // namespace tarnvale
