#include "tools/cli/FileAccess.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/world/ToolError.h"

namespace tarnvale::tool {

namespace fs = std::filesystem;

std::string ReadWholeFile(const std::string& path, const std::string& what) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw InputError(what + " " + path + ": is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(what + " " + path + ": cannot read the file: " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw InputError(what + " " + path + ": cannot read the file: " + std::strerror(errno));
    return content.str();
}

namespace {
std::string ParentOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}
}  // namespace

void CheckWritable(const std::string& path, const std::string& what) {
    if (path.empty()) throw InputError(what + ": the file name is empty");
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw InputError(what + " " + path + ": is a folder, not a file");
    const std::string parent = ParentOf(path);
    if (!fs::is_directory(parent, ec)) throw InputError(what + " " + path + ": the folder " + parent + " does not exist");
    if (::access(parent.c_str(), W_OK) != 0)
        throw InputError(what + " " + path + ": the folder " + parent + " is not writable");
}

OutputSet::~OutputSet() {
    if (!committed_) Clean();
}

void OutputSet::Add(const std::string& path, std::string bytes, const std::string& what) {
    files_.push_back(Pending{path, std::move(bytes), what, std::string()});
}

void OutputSet::AddFolder(const std::string& path, const std::string& what) { folders_.emplace_back(path, what); }

void OutputSet::Clean() {
    for (Pending& f : files_) {
        if (!f.temp.empty()) std::remove(f.temp.c_str());
        f.temp.clear();
    }
    std::error_code ec;
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) fs::remove(*it, ec);
    createdFolders_.clear();
}

void OutputSet::Commit() {
    // Folders first, remembering which ones this run made so a failure can
    // take them away again.
    for (const auto& [path, what] : folders_) {
        std::error_code ec;
        if (fs::is_directory(path, ec)) continue;
        if (fs::exists(path, ec)) {
            Clean();
            throw InputError(what + " " + path + ": exists and is not a folder");
        }
        std::vector<fs::path> missing;
        for (fs::path p = fs::path(path); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path()) break;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (!fs::create_directory(*it, ec) && ec) {
                Clean();
                throw InputError(what + " " + path + ": cannot make the folder: " + ec.message());
            }
            createdFolders_.push_back(it->string());
        }
    }
    // Every file in full under a temporary name beside its final name.
    const std::string suffix = ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    for (Pending& f : files_) {
        f.temp = f.path + suffix;
        std::FILE* out = std::fopen(f.temp.c_str(), "wb");
        if (!out) {
            const std::string reason = std::strerror(errno);
            f.temp.clear();
            Clean();
            throw InputError(f.what + " " + f.path + ": cannot write the file: " + reason);
        }
        const bool written = std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
        const int flushed = std::fflush(out);
        const bool synced = written && flushed == 0 && ::fsync(::fileno(out)) == 0;
        const std::string reason = std::strerror(errno);
        const bool closed = std::fclose(out) == 0;
        if (!written || !synced || !closed) {
            Clean();
            throw InputError(f.what + " " + f.path + ": cannot write the file: " + reason);
        }
    }
    // All complete: put them in place.
    for (Pending& f : files_) {
        if (std::rename(f.temp.c_str(), f.path.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            Clean();
            throw InputError(f.what + " " + f.path + ": cannot write the file: " + reason);
        }
        f.temp.clear();
    }
    committed_ = true;
}

}  // namespace tarnvale::tool
