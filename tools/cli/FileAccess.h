// Reading input files and writing output files all or nothing.
//
// Outputs are collected in an OutputSet: every file is first written in full
// to a temporary name beside its final name, and only when all of them are
// complete are they renamed into place. If anything fails on the way, the
// temporary files (and any folder the set created) are removed again, so a
// failed run leaves no partial output behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvale::tool {

// The whole content of `path`; throws InputError naming `what` (an option or
// argument such as "--rules") and the file when it cannot be read.
std::string ReadWholeFile(const std::string& path, const std::string& what);

// Throws InputError when the folder that `path` would be written into does
// not exist or is not writable; `what` names the option.
void CheckWritable(const std::string& path, const std::string& what);

class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Queues `bytes` for `path`; `what` names the option for messages.
    void Add(const std::string& path, std::string bytes, const std::string& what);
    // Folder that must exist before the files inside it are written (--stages).
    void AddFolder(const std::string& path, const std::string& what);

    // Writes every file to its temporary name, then renames them all into
    // place. Throws InputError (after cleaning up) when a file cannot be
    // written.
    void Commit();

private:
    struct Pending {
        std::string path;
        std::string bytes;
        std::string what;
        std::string temp;
    };
    void Clean();

    std::vector<Pending> files_;
    std::vector<std::pair<std::string, std::string>> folders_;  // path, option
    std::vector<std::string> createdFolders_;
    bool committed_ = false;
};

}  // namespace tarnvale::tool
