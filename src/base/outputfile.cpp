#include "base/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/writes.h"

namespace tarn {

// The mode a new file gets from open(2) with 0666.
static mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Opens a fresh temporary file beside the target; 0 or an errno value.
static int openTemporary(OutputFile& out) {
    std::string pattern = out.target + ".tmp.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    out.fd = mkostemp(name.data(), O_CLOEXEC);
    if (out.fd < 0) return errno;
    out.temporary = name.data();
    return 0;
}

// Opens the file itself, to be written through from its start.
static int openThrough(OutputFile& out, int flags) {
    out.fd = open(out.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
    return out.fd < 0 ? errno : 0;
}

int openOutputFile(const std::string& name, OutputFile& out) {
    out = OutputFile();
    out.target = name;
    struct stat info;
    if (lstat(name.c_str(), &info) != 0) {
        if (errno != ENOENT) return errno;
        out.mode = newFileMode();
        return openTemporary(out);
    }
    if (S_ISLNK(info.st_mode)) {
        char* resolved = realpath(name.c_str(), nullptr);
        if (resolved == nullptr) return errno;  // ENOENT: it names nothing
        out.target = resolved;
        std::free(resolved);
        if (stat(out.target.c_str(), &info) != 0) return errno;
    }
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (S_ISSOCK(info.st_mode)) return ENXIO;
    if (!S_ISREG(info.st_mode)) return openThrough(out, 0);  // a device or a FIFO
    out.replaces = true;
    out.mode = info.st_mode & 07777;
    out.owner = info.st_uid;
    out.group = info.st_gid;
    int error = openTemporary(out);
    // A file the user may write in a directory that takes no new name is written in place.
    if (error == EACCES) error = openThrough(out, O_TRUNC);
    return error;
}

int writeOutputFile(OutputFile& out, const char* data, std::size_t size) {
    return out.fd < 0 ? EBADF : writeAll(out.fd, data, size);
}

int finishOutputFile(OutputFile& out) {
    if (out.fd < 0) return EBADF;
    int error = 0;
    if (!out.temporary.empty()) {
        if (fchmod(out.fd, out.mode) != 0) error = errno;
        // Only the superuser can give the file back to its owner; others own what they write.
        if (error == 0 && out.replaces && geteuid() == 0 &&
            fchown(out.fd, out.owner, out.group) != 0)
            error = errno;
        if (error == 0 && fdatasync(out.fd) != 0) error = errno;
    }
    if (close(out.fd) != 0 && error == 0) error = errno;
    out.fd = -1;
    if (out.temporary.empty()) return error;
    if (error == 0 && rename(out.temporary.c_str(), out.target.c_str()) != 0) error = errno;
    if (error != 0) unlink(out.temporary.c_str());
    out.temporary.clear();
    return error;
}

void dropOutputFile(OutputFile& out) {
    if (out.fd >= 0) close(out.fd);
    out.fd = -1;
    if (!out.temporary.empty()) unlink(out.temporary.c_str());
    out.temporary.clear();
}

int writeNamedFile(const std::string& name, const std::string& text) {
    OutputFile out;
    int error = openOutputFile(name, out);
    if (error == 0) error = writeOutputFile(out, text.data(), text.size());
    if (error == 0) return finishOutputFile(out);
    dropOutputFile(out);
    return error;
}

}  // namespace tarn
