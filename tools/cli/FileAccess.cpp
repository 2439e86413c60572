/*
 * Reads input files whole and writes a run's outputs as one set. ResolveOutput turns a name into a
 * target without creating anything, and CheckDistinct refuses two targets for the same place.
 * OutputSet writes each file under a temporary name beside its target; Commit then renames them
 * all into place. If a step fails, or the set is destroyed without Commit, Restore undoes the file
 * changes. Bytes already sent to standard output cannot be taken back.
 */
#include "tools/cli/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "tools/world/SafeText.h"
#include "tools/world/ToolError.h"

namespace tarnvale::tool {

namespace {

constexpr size_t kMaxInputBytes = size_t{1} << 30;  // larger inputs are refused rather than read
constexpr int kMaxLinkHops = 40;

// File names go through TerminalSafe before they appear in a message.
std::string Named(const std::string& what, const std::string& path) { return what + " " + TerminalSafe(path); }

std::string Reason(int error) { return std::strerror(error); }

// "a.png" gives ".", "/a.png" gives "/", and "out/a.png" gives "out". A trailing slash counts as a
// separator, so "out/" gives "out".
std::string DirName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a file that is not a regular file is, for messages.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The real path of an existing folder, or "" when it has none.
std::string RealPath(const std::string& path) {
    // With a null buffer realpath allocates the result, which the caller has to free.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

// Reads everything from `fd`; false with errno set on a read error.
bool ReadAll(int fd, std::string& out, bool& tooLarge) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            // A signal that interrupts the read is no error; the same read is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
        // Stops soon after passing the limit, so an endless input cannot fill memory. The result
        // is still true, because nothing failed and errno means nothing; the caller must look at
        // tooLarge. Exactly kMaxInputBytes is accepted.
        if (out.size() > kMaxInputBytes) {
            tooLarge = true;
            return true;
        }
    }
}

// write may take fewer bytes than offered, so the loop goes on from `done` until all are out. On
// false, errno holds the reason.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Here `what` is the option's name and starts each message. The name "-" means standard input; a
// file really called "-" can be given as "./-".
std::string ReadWholeFile(const std::string& path, const std::string& what) {
    if (path.empty()) throw InputError(what + ": the file name is empty");
    std::string content;
    bool tooLarge = false;
    if (path == "-") {
        if (!ReadAll(STDIN_FILENO, content, tooLarge))
            throw InputError(what + " -: cannot read standard input: " + Reason(errno));
    } else {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw InputError(Named(what, path) + ": cannot read the file: " + Reason(errno));
        struct stat st {};
        // Opening a folder for reading succeeds and only the read would fail, so it is caught here
        // with a clearer message.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw InputError(Named(what, path) + ": is a folder, not a file");
        }
        const bool read = ReadAll(fd, content, tooLarge);
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (!read) throw InputError(Named(what, path) + ": cannot read the file: " + Reason(error));
    }
    if (tooLarge)
        throw InputError(Named(what, path) + ": is larger than the " + std::to_string(kMaxInputBytes >> 20) +
                         " MiB the tool reads");
    return content;
}

// Fills in two forms of the name: `file`, where the output is to be placed, and `key`, by which
// targets are compared. It only looks at the file system, so a bad name can be refused before any
// output is made.
OutputTarget ResolveOutput(const std::string& path, const std::string& what) {
    OutputTarget t;
    t.path = path;
    t.what = what;
    if (path.empty()) throw InputError(what + ": the file name is empty");
    if (path == "-") {
        t.toStdout = true;
        t.key = "-";
        return t;
    }
    const std::string name = Named(what, path);
    // Whatever the name ends at, links followed: only a regular file or
    // nothing at all may be there.
    struct stat st {};
    // stat follows links, and ENOENT also covers a link whose end does not exist yet; that is
    // allowed and settled below.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw InputError(name + ": is " + std::string(KindOf(st.st_mode)) +
                             ", not a regular file (give - for standard output)");
    } else if (errno != ENOENT) {
        throw InputError(name + ": " + Reason(errno));
    }
    // The file itself: the end of the chain of links, which may not exist yet.
    std::string file = path;
    // Commit renames onto `file`, and a rename onto a link would replace the link itself.
    // Following the chain by hand keeps the link and replaces what it points to. The hop limit
    // ends a chain that runs in a circle.
    for (int hop = 0;; ++hop) {
        if (hop == kMaxLinkHops) throw InputError(name + ": " + Reason(ELOOP));
        struct stat link {};
        if (::lstat(file.c_str(), &link) != 0) {
            if (errno != ENOENT) throw InputError(name + ": " + Reason(errno));
            break;
        }
        if (!S_ISLNK(link.st_mode)) break;
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(file.c_str(), to.data(), to.size());
        if (n < 0) throw InputError(name + ": " + Reason(errno));
        // readlink adds no terminating zero; the length it returns is the only mark of the end.
        to.resize(static_cast<size_t>(n));
        // A relative link counts from the folder that holds it: "out/a.png" pointing to "b.png"
        // becomes "out/b.png".
        file = !to.empty() && to[0] == '/' ? to : DirName(file) + "/" + to;
    }
    const std::string folder = DirName(file);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) {
        if (errno == ENOENT) throw InputError(name + ": the folder " + TerminalSafe(folder) + " does not exist");
        throw InputError(name + ": the folder " + TerminalSafe(folder) + ": " + Reason(errno));
    }
    if (!S_ISDIR(dir.st_mode)) throw InputError(name + ": " + TerminalSafe(folder) + " is not a folder");
    // Temporary files are created and renamed in this folder, so the folder has to be writable,
    // not just an existing file in it.
    if (::access(folder.c_str(), W_OK) != 0)
        throw InputError(name + ": the folder " + TerminalSafe(folder) + " is not writable");
    if (BaseName(file).size() > NAME_MAX) throw InputError(name + ": " + Reason(ENAMETOOLONG));
    t.file = file;
    const std::string real = RealPath(folder);
    // The file may not exist yet, so only its folder is made real. In a folder /w, "a.png" and
    // "./a.png" both get the key "/w/a.png".
    t.key = (real.empty() ? folder : real) + "/" + BaseName(file);
    return t;
}

// Compares each target with those before it. Standard output has the key "-", which no file's key
// equals, since those contain a slash.
void CheckDistinct(const std::vector<OutputTarget>& targets) {
    for (size_t i = 0; i < targets.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (targets[i].key != targets[j].key) continue;
            if (targets[i].toStdout)
                throw InputError(targets[i].what + " -: standard output already carries " + targets[j].what);
            throw InputError(Named(targets[i].what, targets[i].path) + ": names the same file as " +
                             Named(targets[j].what, targets[j].path));
        }
    }
}

void WriteStdout(const std::string& bytes) {
    if (bytes.empty()) return;
    // The write below bypasses stdio, so text still in stdio's buffer has to go out first to keep
    // the order.
    std::fflush(stdout);
    if (!WriteAll(STDOUT_FILENO, bytes)) throw InputError("standard output: " + Reason(errno));
}

// This also runs while an exception unwinds, so an error elsewhere in the run leaves no temporary
// files behind.
OutputSet::~OutputSet() {
    if (!committed_) Restore();
}

// Does not return. The message must be complete before the call and must not refer into files_,
// because Restore clears that list and may change errno.
void OutputSet::Fail(const std::string& message) {
    Restore();
    throw InputError(message);
}

// Guards the set itself as outputs arrive: standard output may be claimed once, by Add or by Open,
// and a file key may appear once.
void OutputSet::CheckNew(const OutputTarget& target) {
    if (target.toStdout) {
        if (stdoutUsed_) Fail(target.what + " -: standard output already carries another output");
        return;
    }
    for (const Pending& p : files_) {
        if (p.target.key == target.key)
            Fail(Named(target.what, target.path) + ": names the same file as " +
                 Named(p.target.what, p.target.path));
    }
}

void OutputSet::WriteTemp(Pending& p, const std::string& bytes) {
    static int counter = 0;
    const std::string folder = DirName(p.target.file);
    // The temporary file lies in the target's own folder because rename works only within one file
    // system. Process id and counter make the name, and O_EXCL refuses one that already exists.
    const std::string temp =
        folder + "/.tarnvale-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(++counter) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) Fail(Named(p.target.what, p.target.path) + ": cannot write the file: " + Reason(errno));
    // Recorded only once the file has been created, so that Restore removes nothing this set did
    // not make.
    p.temp = temp;
    struct stat old {};
    // The rename will put a new file in the old one's place, so the old permissions are copied
    // over. A new file gets 0666 less the umask.
    if (::stat(p.target.file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    if (!bytes.empty() && !WriteAll(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        Fail(Named(p.target.what, p.target.path) + ": cannot write the file: " + Reason(error));
    }
    // The data is forced to disk before Commit gives the file its final name, so that the name
    // does not come to stand for unwritten content.
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        Fail(Named(p.target.what, p.target.path) + ": cannot write the file: " + Reason(errno));
}

void OutputSet::Add(const OutputTarget& target, const std::string& bytes) {
    CheckNew(target);
    if (target.toStdout) {
        stdoutUsed_ = true;
        // Held back until Commit, so a run that fails earlier prints none of it.
        stdoutBytes_ += bytes;
        return;
    }
    // Entered in the list before writing, so that Restore finds the temporary file if the write
    // fails.
    files_.push_back(Pending{target, "", "", false});
    WriteTemp(files_.back(), bytes);
}

// For output written piece by piece with Append; Close or Commit ends it. SIZE_MAX as the index
// marks standard output, where pieces go out at once and are not held for Commit.
void OutputSet::Open(const OutputTarget& target) {
    CheckNew(target);
    if (target.toStdout) {
        stdoutUsed_ = true;
        openIndex_ = SIZE_MAX;
        return;
    }
    files_.push_back(Pending{target, "", "", false});
    Pending& p = files_.back();
    // Creates the empty file with the right name and permissions, which fopen then opens again for
    // the stream.
    WriteTemp(p, "");
    open_ = std::fopen(p.temp.c_str(), "wb");
    if (!open_) Fail(Named(target.what, target.path) + ": cannot write the file: " + Reason(errno));
    openIndex_ = files_.size() - 1;
}

void OutputSet::Append(const std::string& bytes) {
    if (openIndex_ == SIZE_MAX) {
        WriteStdout(bytes);
        return;
    }
    if (open_ && std::fwrite(bytes.data(), 1, bytes.size(), open_) != bytes.size()) {
        const Pending& p = files_[openIndex_];
        Fail(Named(p.target.what, p.target.path) + ": cannot write the file: " + Reason(errno));
    }
}

// Does nothing when no file is open, so Commit can call it in any case.
void OutputSet::Close() {
    if (!open_) return;
    std::FILE* file = open_;
    // Cleared first: Fail calls Restore, which would otherwise close the same stream again.
    open_ = nullptr;
    const Pending& p = files_[openIndex_];
    // fflush hands stdio's buffer to the system and fsync brings it to disk. errno is saved next
    // because fclose runs even after a failure and may change it.
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed)
        Fail(Named(p.target.what, p.target.path) + ": cannot write the file: " + Reason(flushed ? errno : error));
}

// Makes the folder and keeps `ownNaming`, the test by which Commit recognises an earlier run's
// files there.
void OutputSet::UseFolder(const std::string& path, const std::string& what,
                          std::function<bool(const std::string&)> ownNaming) {
    if (path.empty()) throw InputError(what + ": the folder name is empty");
    folder_ = path;
    folderWhat_ = what;
    ownNaming_ = std::move(ownNaming);
    // Made from the first missing folder down, each remembered so that a
    // failed run takes it away again.
    std::vector<std::string> missing;
    for (std::string p = path;;) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) Fail(Named(what, path) + ": " + TerminalSafe(p) + " is not a folder");
            break;
        }
        if (errno != ENOENT) Fail(Named(what, path) + ": " + Reason(errno));
        missing.push_back(p);
        const std::string parent = DirName(p);
        // DirName gives back "/" and "." unchanged, so the climb ends there.
        if (parent == p) break;
        p = parent;
    }
    // The list runs from the deepest folder up, so it is walked backwards: with only "a" present,
    // "a/b/c" makes "a/b" first, then "a/b/c".
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is expected for a name with a trailing slash: "out/" lists both "out/" and "out",
        // and making "out" makes the other too.
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST)
            Fail(Named(what, path) + ": cannot make the folder: " + Reason(errno));
        createdFolders_.push_back(*it);
    }
}

// Undoes the work in reverse order. A second call finds everything cleared and does nothing, which
// matters because the destructor runs after Fail.
void OutputSet::Restore() {
    if (open_) {
        std::fclose(open_);
        open_ = nullptr;
    }
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        if (it->placed) {
            // The rename puts the old file back over the new one in a single step.
            if (!it->backup.empty()) ::rename(it->backup.c_str(), it->target.file.c_str());
            else ::unlink(it->target.file.c_str());
        } else if (!it->temp.empty()) {
            ::unlink(it->temp.c_str());
        }
        // The backup was linked but the new file did not get into place; the old file still has
        // its own name, so just the second name goes.
        if (!it->placed && !it->backup.empty()) ::unlink(it->backup.c_str());
        it->temp.clear();
        it->backup.clear();
        it->placed = false;
    }
    files_.clear();
    // Deepest folder first, since rmdir removes only empty folders. One that holds other files
    // stays.
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) ::rmdir(it->c_str());
    createdFolders_.clear();
}

void OutputSet::Commit() {
    Close();
    try {
        // Standard output comes before the renames, so that a failed write leaves every target
        // file as it was.
        WriteStdout(stdoutBytes_);
    } catch (const InputError& e) {
        Fail(e.what());
    }
    // Every file in place, the file it replaces kept under a second name
    // until all of them are.
    static int counter = 0;
    for (Pending& p : files_) {
        struct stat st {};
        if (::lstat(p.target.file.c_str(), &st) == 0) {
            const std::string backup = DirName(p.target.file) + "/.tarnvale-" +
                                       std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(++counter) +
                                       ".old";
            // A hard link keeps the old content reachable while the original name stays in place.
            // The rename then swaps the name over at once, so there is no moment without a file.
            if (::link(p.target.file.c_str(), backup.c_str()) == 0) p.backup = backup;
        }
        if (::rename(p.temp.c_str(), p.target.file.c_str()) != 0)
            Fail(Named(p.target.what, p.target.path) + ": cannot write the file: " + Reason(errno));
        // The temporary name is gone after the rename; from here `placed` tells Restore to undo by
        // the target's name.
        p.temp.clear();
        p.placed = true;
    }
    // The stage folder keeps this run's pictures only.
    if (!folder_.empty() && ownNaming_) {
        std::set<std::string> written;
        for (const Pending& p : files_) written.insert(BaseName(p.target.file));
        if (DIR* dir = ::opendir(folder_.c_str())) {
            // The names are collected first and removed after closedir, because deleting entries
            // during readdir can affect what it returns.
            std::vector<std::string> stale;
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (ownNaming_(name) && !written.count(name)) stale.push_back(name);
            }
            ::closedir(dir);
            for (const std::string& name : stale) {
                const std::string file = folder_ + "/" + name;
                struct stat st {};
                // lstat does not follow links, so a link or folder with a matching name is left
                // alone.
                if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
            }
        }
    }
    // The old files are given up only now, when no step that can call Fail remains.
    for (Pending& p : files_) {
        if (!p.backup.empty()) ::unlink(p.backup.c_str());
        p.backup.clear();
    }
    // Without this the destructor would call Restore, which would delete the files just placed.
    committed_ = true;
}

}  // namespace tarnvale::tool
