// Reading input files and writing output files all or nothing.
//
// An output names a regular file (made if missing), "-" for standard output,
// or a symbolic link, which is written through: the link stays and its
// target gets the new content. Anything else that exists under the name (a
// device, a FIFO, a folder, a socket) is refused.
//
// Outputs are collected in an OutputSet. Each file is written in full to a
// temporary name beside its target as soon as it is added, so a run never
// holds more than one output in memory. Commit then writes what goes to
// standard output and renames every file into place, keeping the files it
// replaces until all renames are done. If anything fails on the way, the set
// puts everything back: temporary files removed, replaced files restored,
// folders it made removed. Every failure is an InputError of one line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tarnvale::tool {

// The whole content of `path` ("-": standard input); throws InputError naming
// `what` (an option or argument such as "--rules") and the file when it
// cannot be read.
std::string ReadWholeFile(const std::string& path, const std::string& what);

// Where an output goes, found before any work is done.
struct OutputTarget {
    std::string path;      // as given
    std::string what;      // the option, for messages
    bool toStdout = false; // "-"
    std::string file;      // the file written: `path`, or the end of its chain of links
    std::string key;       // the same for two names of one file
};

// Checks that `path` can be written as `what`'s output and finds the file it
// names; throws InputError when it cannot be.
OutputTarget ResolveOutput(const std::string& path, const std::string& what);

// Throws InputError when two of `targets` name one file (or both standard output).
void CheckDistinct(const std::vector<OutputTarget>& targets);

class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Writes `bytes` for `target` (to its temporary file, or kept for
    // standard output until Commit).
    void Add(const OutputTarget& target, const std::string& bytes);

    // A file written piece by piece: Append, then Close before Commit.
    void Open(const OutputTarget& target);
    void Append(const std::string& bytes);
    void Close();

    // The folder of the stage pictures, made if missing. At Commit, files in
    // it whose names `ownNaming` accepts and that this run did not write are
    // removed; other files are never touched.
    void UseFolder(const std::string& path, const std::string& what,
                   std::function<bool(const std::string&)> ownNaming);

    // Writes standard output's share, then puts every file in place. Throws
    // InputError (after putting everything back) when that fails.
    void Commit();

private:
    struct Pending {
        OutputTarget target;
        std::string temp;    // the temporary file, "" when none
        std::string backup;  // a second name of the file it replaces, "" when none
        bool placed = false;
    };
    void WriteTemp(Pending& p, const std::string& bytes);
    void CheckNew(const OutputTarget& target);
    void Restore();
    [[noreturn]] void Fail(const std::string& message);

    std::vector<Pending> files_;
    std::string stdoutBytes_;
    bool stdoutUsed_ = false;
    std::FILE* open_ = nullptr;  // the file of Open, while appending
    size_t openIndex_ = 0;
    std::string folder_, folderWhat_;
    std::function<bool(const std::string&)> ownNaming_;
    std::vector<std::string> createdFolders_;
    bool committed_ = false;
};

// Writes `bytes` to standard output and flushes it; throws InputError when it
// cannot (a full disk, a closed pipe).
void WriteStdout(const std::string& bytes);

}  // namespace tarnvale::tool
