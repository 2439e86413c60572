// The library-wide database references: the two host objects of the last
// SetDatabases call and the reader that understands their layout.
//
// The exports install the reader of the host's memory layout; native hosts
// (tests, the world tool) install the reader of their own objects. With no
// reader installed, every database reads as empty.
#pragma once

#include "vocabulary/CoreDatabases.h"

namespace tarnvale {

// The reader in use (null: the empty reader) and the two current references.
void InstallDatabaseReader(const DatabaseReader* reader);
const DatabaseReader& CurrentDatabaseReader();

struct CurrentDatabases {
    const void* unitDatabase = nullptr;     // replaced by every SetDatabases call
    const void* terrainDatabase = nullptr;  // replaced by every SetDatabases call
};
CurrentDatabases& LibraryDatabases();

}  // namespace tarnvale
