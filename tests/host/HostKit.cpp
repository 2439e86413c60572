/*
 * Loads the shared library under test through the system loader, feeds it a clock that tests can
 * fix, and builds the unit and terrain databases it reads. A fresh copy starts from the file found
 * by plain name, which is copied to a temporary file, loaded, tied to the test clock and bound
 * before the caller gets it. The clock is one process-wide state, so all fresh copies share it.
 * The databases are raw byte blocks with fields written at fixed offsets over a junk fill, and
 * their owner must outlive any library call that follows the pointers.
 */
#include "HostKit.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

namespace hostkit {

namespace {

// Being atomic, these can be read by a library on one thread while a test sets them on another.
std::atomic<bool> gFixedClock{false};
std::atomic<uint32_t> gClockSeconds{0};
std::atomic<int> gClockReads{0};

// Seconds the test clock answers, or the system clock's when not fixed.
int64_t ClockNow() {
    // The read is counted before the source is chosen, so answers from the system clock count as
    // well.
    ++gClockReads;
    if (gFixedClock) return static_cast<int64_t>(gClockSeconds.load());
#if defined(_WIN32)
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // The tick count arrives in two 32-bit halves. Dividing by 10,000,000 ticks a second gives
    // whole seconds since 1601, and taking off the 11,644,473,600 seconds between 1601 and 1970
    // gives Unix time.
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;  // 100 ns ticks since 1601
#else
    timespec ts;
    // This must not be time(): on Linux that name is defined further down and calls ClockNow, so
    // the two would call each other without end.
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
#endif
}

}  // namespace

void SetClock(uint32_t seconds) {
    // The seconds go in before the flag, so a reader that finds the clock newly fixed also finds
    // the new value. The count is cleared last and covers the reads made from here on.
    gClockSeconds = seconds;
    gFixedClock = true;
    gClockReads = 0;
}
void UseSystemClock() { gFixedClock = false; }
int ClockReads() { return gClockReads; }

const std::vector<std::string>& ExportNames() {
    // The names must stay in byte order, because the export test compares them as a list with the
    // sorted result of ExportedNames. "FetchResources" stands before "FetchRoads" because e comes
    // before o.
    static const std::vector<std::string> names = {
        "AssignOwnersToCities", "FetchCTFSpawns",    "FetchKothRegion",   "FetchMines",
        "FetchResources",       "FetchRoads",        "FetchUnits",        "MakeMap",
        "MakeUnitsAndMines",    "NumberOfCTFSpawns", "NumberOfKothRegionSquares",
        "NumberOfMines",        "NumberOfResources", "NumberOfRoads",     "NumberOfUnits",
        "SetDatabases"};
    return names;
}

}  // namespace hostkit

// The clock of the library under test -------------------------------------
//
// Linux: the test host defines time() and exports it dynamically; the loader
// binds the library's reference to the executable's definition, which comes
// first in the lookup order.
//
// Windows: after loading, the library's import-address-table slot for the C
// runtime's time function is pointed at the test's clock.
#if !defined(_WIN32)
extern "C" time_t time(time_t* out) noexcept {
    // The result goes both to `out`, when given, and to the return value, as callers of the
    // standard function expect.
    const time_t now = static_cast<time_t>(hostkit::ClockNow());
    if (out) *out = now;
    return now;
}
#else
namespace {
__time32_t __cdecl TestTime32(__time32_t* out) {
    // Going through uint32_t keeps the low 32 bits for seconds beyond the signed range: 3000000000
    // becomes -1294967296, which has the same bits and so gives the same seed.
    const __time32_t now = static_cast<__time32_t>(static_cast<uint32_t>(hostkit::ClockNow()));
    if (out) *out = now;
    return now;
}
__time64_t __cdecl TestTime64(__time64_t* out) {
    const __time64_t now = hostkit::ClockNow();
    if (out) *out = now;
    return now;
}

// A module handle is the address where the image is mapped, so the DOS header sits at its start
// and e_lfanew is the distance from there to the NT headers.
const IMAGE_NT_HEADERS* NtHeaders(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
}

// The entry holds an offset from the image base, not a pointer, and an offset of 0 means that the
// module has no such table.
const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int which) {
    return NtHeaders(module)->OptionalHeader.DataDirectory[which];
}

// Points every import of the C runtime's time functions at the test clock;
// false when the module imports none of them.
bool PatchClockImports(HMODULE module) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (dir.VirtualAddress == 0) return false;
    bool patched = false;
    // The descriptors, one for each imported DLL, end with one whose Name is 0. Functions are
    // matched by name whichever DLL they come from, so the runtime's own file name does not
    // matter.
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
        // Without the original table there are no names to compare, since the loader has
        // overwritten the other one with addresses.
        if (!imp->OriginalFirstThunk) continue;
        // The two tables run in parallel: entry i of `names` still tells what was imported, while
        // entry i of `slots` holds the address that the library calls through. Both pointers must
        // therefore advance together, also past skipped entries.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal stores a number where the others store an offset to a name, so
            // it must be skipped before that offset is followed.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name =
                reinterpret_cast<const char*>(reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            void* replacement = nullptr;
            // In the 32-bit C runtime plain `time` has the 32-bit result, so it shares a
            // replacement with `_time32`. The replacement must match the width and calling
            // convention that the library was built to call.
            if (std::strcmp(name, "time") == 0 || std::strcmp(name, "_time32") == 0) {
                replacement = reinterpret_cast<void*>(&TestTime32);
            } else if (std::strcmp(name, "_time64") == 0) {
                replacement = reinterpret_cast<void*>(&TestTime64);
            }
            if (!replacement) continue;
            DWORD old = 0;
            // The import table can be read-only once the module is loaded, so the slot is made
            // writable for the one store and then given back its earlier protection.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<uintptr_t>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            patched = true;
        }
    }
    return patched;
}
}  // namespace
#endif

namespace hostkit {

const char* LibraryFileName() {
#if defined(_WIN32)
    return "Tarnvale.dll";
#else
    return "libtarnvale.so";
#endif
}

namespace {

std::string LastLoaderError() {
#if defined(_WIN32)
    return "error " + std::to_string(GetLastError());
#else
    // dlerror hands out a message once and clears it, so a second call for the same failure would
    // fall through to the fixed text.
    const char* e = dlerror();
    return e ? e : "unknown loader error";
#endif
}

void* OpenLibrary(const std::string& name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryA(name.c_str()));
#else
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test.
    // RTLD_LOCAL keeps the symbols of one copy from serving libraries that are loaded later.
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

void CloseLibrary(void* handle) {
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

void* FindSymbol(void* handle, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

std::string ModulePath(void* handle) {
#if defined(_WIN32)
    char buffer[MAX_PATH * 2] = {};
    const DWORD n = GetModuleFileNameA(reinterpret_cast<HMODULE>(handle), buffer, sizeof buffer);
    // The call returns the length without the final zero, so the string is cut to exactly that
    // many characters.
    return std::string(buffer, n);
#else
    link_map* map = nullptr;
    // An empty result means that the path is unknown, and LoadFreshCopy then gives up because it
    // has no file to copy.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    return map->l_name;
#endif
}

// Both forms end in a path separator, so callers append the file name directly.
std::string TempDirectory() {
#if defined(_WIN32)
    char buffer[MAX_PATH + 1] = {};
    GetTempPathA(sizeof buffer, buffer);
    return buffer;
#else
    return "/tmp/";
#endif
}

bool CopyFileBytes(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty source
    // file is reported as a failed copy.
    out << in.rdbuf();
    return static_cast<bool>(out);
}

// The path of the library a host finds by name; loaded once, kept loaded.
std::string LibraryPath(std::string* error) {
    // Holding the library for the rest of the process keeps it from being loaded again for each
    // copy. After a failed load the pointer stays null, and the next call tries again.
    static std::unique_ptr<Library> byName;
    if (!byName) byName = Library::LoadByName(error);
    return byName ? byName->path() : std::string();
}

template <typename Fn>
void BindOne(void* handle, const char* name, Fn& slot, std::vector<std::string>* missing) {
    slot = reinterpret_cast<Fn>(FindSymbol(handle, name));
    // A name that is not found leaves its slot null and is noted, and the caller goes on to the
    // next one, so one pass gathers all the missing names.
    if (!slot && missing) missing->push_back(name);
}

}  // namespace

std::unique_ptr<Library> Library::LoadByName(std::string* error) {
    // Loading the same name again yields the module already in memory, with its lists and random
    // source as they are. The exports are not bound here, so the caller must call Bind before
    // using x().
    void* h = OpenLibrary(LibraryFileName());
    if (!h) {
        if (error) *error = std::string("cannot load ") + LibraryFileName() + ": " + LastLoaderError();
        return nullptr;
    }
    std::unique_ptr<Library> lib(new Library());
    lib->handle_ = h;
    lib->path_ = ModulePath(h);
    return lib;
}

std::unique_ptr<Library> Library::LoadFreshCopy(std::string* error) {
    // The process id keeps test processes running side by side apart, and the serial keeps the
    // copies within one process apart. In process 4321 the second copy on Linux is
    // /tmp/tarnvale-copy-4321-2.so. A different file is what makes the loader create a new
    // instance instead of returning the loaded one.
    static int serial = 0;
    const std::string original = LibraryPath(error);
    if (original.empty()) return nullptr;
#if defined(_WIN32)
    const std::string copy = TempDirectory() + "tarnvale-copy-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++serial) + ".dll";
#else
    const std::string copy = TempDirectory() + "tarnvale-copy-" + std::to_string(getpid()) + "-" +
                             std::to_string(++serial) + ".so";
#endif
    if (!CopyFileBytes(original, copy)) {
        if (error) *error = "cannot copy " + original + " to " + copy;
        return nullptr;
    }
    void* h = OpenLibrary(copy);
    if (!h) {
        // The loader's message is fetched before the file is removed, because a failing removal
        // could replace the last error. No Library owns the file yet, so it has to be removed by
        // hand here.
        if (error) *error = "cannot load " + copy + ": " + LastLoaderError();
        std::remove(copy.c_str());
        return nullptr;
    }
    std::unique_ptr<Library> lib(new Library());
    lib->handle_ = h;
    lib->path_ = copy;
    // From here on the Library owns both handle and file, so the early returns below unload the
    // copy and delete it through the destructor.
    lib->ownsFile_ = true;
#if defined(_WIN32)
    // The slots are redirected before any export can be called, so the first draw already sees the
    // test's clock.
    if (!PatchClockImports(reinterpret_cast<HMODULE>(h))) {
        if (error) *error = "the library imports no time function to redirect";
        return nullptr;
    }
#endif
    std::vector<std::string> missing;
    if (!lib->Bind(&missing)) {
        if (error) *error = "exports missing from " + copy;
        return nullptr;
    }
    return lib;
}

Library::~Library() {
    // Unloading comes first because Windows does not delete the file of a DLL that is still
    // loaded.
    if (handle_) CloseLibrary(handle_);
    if (ownsFile_) std::remove(path_.c_str());
}

bool Library::Bind(std::vector<std::string>* missing) {
    std::vector<std::string> local;
    std::vector<std::string>* m = missing ? missing : &local;
    // Success is judged by growth of the list, so names the caller already had in `missing` do not
    // count against this call. A null `missing` falls back to a local list.
    const size_t before = m->size();
    Exports& e = exports_;
    BindOne(handle_, "AssignOwnersToCities", e.AssignOwnersToCities, m);
    BindOne(handle_, "FetchCTFSpawns", e.FetchCTFSpawns, m);
    BindOne(handle_, "FetchKothRegion", e.FetchKothRegion, m);
    BindOne(handle_, "FetchMines", e.FetchMines, m);
    BindOne(handle_, "FetchResources", e.FetchResources, m);
    BindOne(handle_, "FetchRoads", e.FetchRoads, m);
    BindOne(handle_, "FetchUnits", e.FetchUnits, m);
    BindOne(handle_, "MakeMap", e.MakeMap, m);
    BindOne(handle_, "MakeUnitsAndMines", e.MakeUnitsAndMines, m);
    BindOne(handle_, "NumberOfCTFSpawns", e.NumberOfCTFSpawns, m);
    BindOne(handle_, "NumberOfKothRegionSquares", e.NumberOfKothRegionSquares, m);
    BindOne(handle_, "NumberOfMines", e.NumberOfMines, m);
    BindOne(handle_, "NumberOfResources", e.NumberOfResources, m);
    BindOne(handle_, "NumberOfRoads", e.NumberOfRoads, m);
    BindOne(handle_, "NumberOfUnits", e.NumberOfUnits, m);
    BindOne(handle_, "SetDatabases", e.SetDatabases, m);
    return m->size() == before;
}

std::vector<ResourceRecord> Library::Resources() const {
    // A negative count is taken as 0, since converting it to size_t would ask for a huge vector.
    // The fetch runs for an empty list too, with a pointer that may be null.
    std::vector<ResourceRecord> out(static_cast<size_t>(std::max(0, exports_.NumberOfResources())));
    exports_.FetchResources(out.data());
    return out;
}

std::vector<UnitRecord> Library::Units(uint8_t fill) const {
    std::vector<UnitRecord> out(static_cast<size_t>(std::max(0, exports_.NumberOfUnits())));
    // The fill makes visible which bytes the library leaves alone: after the fetch, an unwritten
    // byte still holds `fill`.
    if (!out.empty()) std::memset(out.data(), fill, out.size() * sizeof(UnitRecord));
    exports_.FetchUnits(out.data());
    return out;
}

std::vector<SquareRecord> Library::KothRegion() const {
    std::vector<SquareRecord> out(static_cast<size_t>(std::max(0, exports_.NumberOfKothRegionSquares())));
    exports_.FetchKothRegion(out.data());
    return out;
}

std::vector<SquareRecord> Library::CtfSpawns() const {
    std::vector<SquareRecord> out(static_cast<size_t>(std::max(0, exports_.NumberOfCTFSpawns())));
    exports_.FetchCTFSpawns(out.data());
    return out;
}

std::vector<std::string> ExportedNames(const Library& lib) {
    std::vector<std::string> names;
#if defined(_WIN32)
    const auto module = reinterpret_cast<HMODULE>(lib.handle());
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (dir.VirtualAddress == 0) return names;
    const auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
    for (DWORD i = 0; i < exp->NumberOfNames; ++i) names.push_back(reinterpret_cast<const char*>(base + nameRvas[i]));
    // An export by ordinal alone would have no name: count the functions too.
    for (DWORD i = exp->NumberOfNames; i < exp->NumberOfFunctions; ++i) names.push_back("#ordinal-only");
#else
    (void)lib;
#endif
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ImportedModules(const Library& lib) {
    std::vector<std::string> modules;
#if defined(_WIN32)
    const auto module = reinterpret_cast<HMODULE>(lib.handle());
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (dir.VirtualAddress != 0) {
        for (auto* imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name;
             ++imp) {
            modules.push_back(reinterpret_cast<const char*>(base + imp->Name));
        }
    }
    const IMAGE_DATA_DIRECTORY& delayed = Directory(module, IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
    // The marker is no DLL name, so any delay-load table makes a check against a list of permitted
    // modules fail.
    if (delayed.VirtualAddress != 0) modules.push_back("(delay-load imports)");
#else
    (void)lib;
#endif
    return modules;
}

// Host-layout databases ------------------------------------------------------

namespace {

// Fields that are not set keep this value, so a library that reads one gets a conspicuous number
// instead of a harmless zero.
constexpr uint8_t kJunk = 0xCC;         // every byte the library must not read
constexpr uint32_t kJunkPointer = 0xCCCCCCCCu;

constexpr size_t kUnitDatabaseSize = 0x60;
constexpr size_t kUnitTypeSize = 0x140;
constexpr size_t kEntrySize = 16;
constexpr size_t kTerrainDatabaseSize = 0x30;
constexpr size_t kTerrainTypeSize = 0x10;

// memcpy stores the value in the host's byte order at any offset, aligned or not.
void Put16(unsigned char* p, size_t offset, uint16_t v) { std::memcpy(p + offset, &v, 2); }
void Put32(unsigned char* p, size_t offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }
void PutPointer(unsigned char* p, size_t offset, const void* q) {
    // Pointer fields are four bytes wide, as in the layout being imitated, so the stored value is
    // a whole address only in a process with 32-bit pointers.
    Put32(p, offset, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q)));
}

}  // namespace

unsigned char* HostDatabases::Block(size_t size) {
    // The vector may move its unique_ptrs when it grows, but the blocks themselves stay put, so
    // addresses already written into other blocks remain valid.
    blocks_.emplace_back(new unsigned char[size]);
    sizes_.push_back(size);
    std::memset(blocks_.back().get(), kJunk, size);
    return blocks_.back().get();
}

HostDatabases::HostDatabases(const std::vector<UnitTypeDef>& units, const std::vector<TerrainTypeDef>& terrain,
                             bool nullTerrainBegin) {
    // Unit database: begin/end of its array of UnitType pointers at 0x38/0x3C.
    unsigned char* udb = Block(kUnitDatabaseSize);
    // Without units there is no array at all, and the begin pointer is written as null below. The
    // loop then does not run, so it never writes through a null array.
    unsigned char* typeArray = units.empty() ? nullptr : Block(4 * units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitTypeDef& def = units[i];
        unsigned char* t = Block(kUnitTypeSize);
        Put32(t, 0x08, 0x0BADF00Du);  // identity part: a table pointer the library never follows
        Put16(t, 0x0C, def.id);
        t[0x132] = def.isCity;
        if (def.entryIds.empty()) {
            if (def.nullEntryBegin) {
                // A null begin must be enough to mean an empty list, because the end beside it is
                // junk and a loop that compares the two would run wild.
                PutPointer(t, 0x14, nullptr);
                Put32(t, 0x18, kJunkPointer);
            } else {
                unsigned char* nowhere = Block(kEntrySize);  // begin == end: an empty array in place
                PutPointer(t, 0x14, nowhere);
                PutPointer(t, 0x18, nowhere);
            }
        } else {
            unsigned char* entries = Block(kEntrySize * def.entryIds.size());
            for (size_t e = 0; e < def.entryIds.size(); ++e) {
                unsigned char* en = entries + kEntrySize * e;
                Put32(en, 0, 0x0BADF00Du);
                Put16(en, 4, def.entryIds[e]);
                Put32(en, 8, 0x7FFFFFF0u + static_cast<uint32_t>(e));  // carried, never used
                Put32(en, 12, 0x80000001u);
            }
            PutPointer(t, 0x14, entries);
            // The end pointer is one past the last entry: three entries of 16 bytes put it 48
            // bytes after the begin.
            PutPointer(t, 0x18, entries + kEntrySize * def.entryIds.size());
        }
        PutPointer(typeArray, 4 * i, t);
    }
    if (typeArray) {
        PutPointer(udb, 0x38, typeArray);
        PutPointer(udb, 0x3C, typeArray + 4 * units.size());
    } else {
        PutPointer(udb, 0x38, nullptr);
        Put32(udb, 0x3C, kJunkPointer);
    }
    unitDatabase_ = udb;

    // Terrain database: begin/end of its array of TerrainType pointers at 0x14/0x18.
    unsigned char* tdb = Block(kTerrainDatabaseSize);
    if (terrain.empty() && nullTerrainBegin) {
        PutPointer(tdb, 0x14, nullptr);
        Put32(tdb, 0x18, kJunkPointer);
    } else {
        // The four extra bytes give even an empty table a real block, so begin == end with neither
        // null. For a filled table they are junk just past the last pointer.
        unsigned char* array = Block(4 * terrain.size() + 4);
        for (size_t i = 0; i < terrain.size(); ++i) {
            unsigned char* t = Block(kTerrainTypeSize);
            Put16(t, 0, terrain[i].code);
            Put32(t, 4, static_cast<uint32_t>(terrain[i].category));
            PutPointer(array, 4 * i, t);
        }
        PutPointer(tdb, 0x14, array);
        PutPointer(tdb, 0x18, array + 4 * terrain.size());
    }
    terrainDatabase_ = tdb;
}

std::vector<uint8_t> HostDatabases::Snapshot() const {
    std::vector<uint8_t> bytes;
    // Bytes follow in the order the blocks were created, so two snapshots of one object compare
    // position by position, junk included.
    for (size_t i = 0; i < blocks_.size(); ++i) bytes.insert(bytes.end(), blocks_[i].get(), blocks_[i].get() + sizes_[i]);
    return bytes;
}

std::vector<TerrainTypeDef> StandardTerrain() {
    // Tests rely on these positions: they erase index 1 to lose 's' and rewrite index 2 to alter
    // 'C'.
    return {{'S', 0}, {'s', 0}, {'C', 2}, {'D', 2}, {'P', 2}, {'N', 2},
            {'h', 3}, {'M', 3}, {'K', 4}, {'r', 2}, {'f', 2}};
}

std::vector<UnitTypeDef> StandardUnits() {
    // The entry 0x0AAA belongs to the type without a city flag, so it must not turn up in a placed
    // city. The flag 0x80 checks that a nonzero byte other than 1 also marks a city type.
    return {{0x0101, 0, {0x0AAA}},
            {0x0202, 1, {}},
            {0x0303, 0x80, {0x0031, 0x0032, 0x0033}}};
}

}  // namespace hostkit
