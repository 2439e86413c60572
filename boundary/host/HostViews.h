// Views of the host's database objects, read in place.
//
// The host hands SetDatabases two opaque pointers. Its objects are laid out
// by the host's own compiler: 32-bit pointers, little-endian fields at fixed
// offsets, everything else the host's business. Each view below wraps one
// object and names every field the library reads with its offset; this file
// is the only place that knows an offset or does pointer arithmetic on host
// memory. Fields are read with memcpy, so no alignment is assumed.
//
// Arrays are the host's growable arrays: a begin and an end pointer, count =
// (end - begin) / element size. A null begin pointer, or an end that is not
// past the begin, is an empty array. A null object pointer reads as an empty
// object (no types), and a null element of a pointer array is passed over, so
// a malformed database cannot make the library read address 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarnvale::host {

static_assert(sizeof(void*) == 4, "host objects hold 32-bit pointers: the views build for 32-bit targets only");

// Host object layouts: offsets in bytes from the start of the object.
namespace layout {
constexpr size_t kUnitDatabaseTypesBegin = 0x38;  // ptr: first element of the UnitType* array
constexpr size_t kUnitDatabaseTypesEnd = 0x3C;    // ptr: one past the last element

constexpr size_t kUnitTypeId = 0x0C;            // u16: id of the BasicId part at 0x08
constexpr size_t kUnitTypeEntriesBegin = 0x14;  // ptr: first 16-byte entry
constexpr size_t kUnitTypeEntriesEnd = 0x18;    // ptr: one past the last entry
constexpr size_t kUnitTypeIsCity = 0x132;       // u8: nonzero = a kind of city (decimal 306)

constexpr size_t kEntrySize = 16;  // bytes per entryList element
constexpr size_t kEntryId = 0x04;  // u16: id of the BasicId part at 0x00

constexpr size_t kTerrainDatabaseTypesBegin = 0x14;  // ptr: first element of the TerrainType* array
constexpr size_t kTerrainDatabaseTypesEnd = 0x18;    // ptr: one past the last element

constexpr size_t kTerrainTypeCode = 0x00;      // u16: the letter code as stored in the map
constexpr size_t kTerrainTypeCategory = 0x04;  // i32: 0, 1, 5 not land, else land

constexpr size_t kPointerSize = 4;  // bytes per element of a pointer array
}  // namespace layout

// Raw little-endian reads at a byte offset of a host object.
inline uint8_t ReadU8(const unsigned char* base, size_t offset) { return base[offset]; }
inline uint16_t ReadU16(const unsigned char* base, size_t offset) {
    uint16_t v;
    std::memcpy(&v, base + offset, sizeof v);
    return v;
}
inline int32_t ReadI32(const unsigned char* base, size_t offset) {
    int32_t v;
    std::memcpy(&v, base + offset, sizeof v);
    return v;
}
inline const unsigned char* ReadPointer(const unsigned char* base, size_t offset) {
    uint32_t v;
    std::memcpy(&v, base + offset, sizeof v);
    return reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(v));
}

// A begin/end pair of the host's growable array with elements of `stride`
// bytes.
class HostArray {
public:
    HostArray(const unsigned char* begin, const unsigned char* end, size_t stride)
        : begin_(begin), count_(0), stride_(stride) {
        const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
        const uintptr_t e = reinterpret_cast<uintptr_t>(end);
        if (begin && e > b) count_ = static_cast<size_t>((e - b) / stride);
    }
    size_t count() const { return count_; }
    // Address of element i, 0 <= i < count().
    const unsigned char* element(size_t i) const { return begin_ + i * stride_; }
    // Element i of an array of pointers (null when the host stored null).
    const unsigned char* pointerAt(size_t i) const { return ReadPointer(element(i), 0); }

private:
    const unsigned char* begin_;
    size_t count_;
    size_t stride_;
};

// One element of a UnitType's entryList.
class EntryView {
public:
    explicit EntryView(const unsigned char* p) : p_(p) {}
    uint16_t id() const { return ReadU16(p_, layout::kEntryId); }

private:
    const unsigned char* p_;
};

class UnitTypeView {
public:
    explicit UnitTypeView(const unsigned char* p) : p_(p) {}
    uint16_t id() const { return ReadU16(p_, layout::kUnitTypeId); }
    bool isCity() const { return ReadU8(p_, layout::kUnitTypeIsCity) != 0; }
    HostArray entries() const {
        return HostArray(ReadPointer(p_, layout::kUnitTypeEntriesBegin), ReadPointer(p_, layout::kUnitTypeEntriesEnd),
                         layout::kEntrySize);
    }
    EntryView entry(size_t i) const { return EntryView(entries().element(i)); }

private:
    const unsigned char* p_;
};

class UnitDatabaseView {
public:
    explicit UnitDatabaseView(const void* p) : p_(static_cast<const unsigned char*>(p)) {}
    // The array of UnitType pointers; empty for a null database.
    HostArray unitTypes() const {
        if (!p_) return HostArray(nullptr, nullptr, layout::kPointerSize);
        return HostArray(ReadPointer(p_, layout::kUnitDatabaseTypesBegin),
                         ReadPointer(p_, layout::kUnitDatabaseTypesEnd), layout::kPointerSize);
    }

private:
    const unsigned char* p_;
};

class TerrainTypeView {
public:
    explicit TerrainTypeView(const unsigned char* p) : p_(p) {}
    uint16_t code() const { return ReadU16(p_, layout::kTerrainTypeCode); }
    int32_t category() const { return ReadI32(p_, layout::kTerrainTypeCategory); }

private:
    const unsigned char* p_;
};

class TerrainDatabaseView {
public:
    explicit TerrainDatabaseView(const void* p) : p_(static_cast<const unsigned char*>(p)) {}
    // The array of TerrainType pointers; empty for a null database.
    HostArray terrainTypes() const {
        if (!p_) return HostArray(nullptr, nullptr, layout::kPointerSize);
        return HostArray(ReadPointer(p_, layout::kTerrainDatabaseTypesBegin),
                         ReadPointer(p_, layout::kTerrainDatabaseTypesEnd), layout::kPointerSize);
    }

private:
    const unsigned char* p_;
};

}  // namespace tarnvale::host
