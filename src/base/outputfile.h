// Writing a file the user names (a picture, game records), by one rule for every such option:
// an existing regular file is replaced whole at once (the new bytes go under a temporary name
// beside it, then are renamed over it) and keeps its mode; a new file is made the same way,
// with the mode a new file gets (0666 less the umask); the file a symlink names is written in
// its place, the link kept; a device or a FIFO is written through, as a shell's redirection
// writes it; a directory, a socket or a symlink that names nothing is refused.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace tarn {

// A named file being written: opened, written to, then finished or dropped.
struct OutputFile {
    int fd = -1;
    std::string target;     // the file the bytes are for, the name's symlinks followed
    std::string temporary;  // the name they are written under; "" when written through
    mode_t mode = 0;        // the replaced or new file's
    uid_t owner = 0;
    gid_t group = 0;
    bool replaces = false;  // an existing regular file is replaced
};

// Opens the named file for writing by the rule above; 0, or the errno value that says why
// not (EISDIR for a directory, ENOENT for a symlink that names nothing, ENXIO for a socket).
// A FIFO waits here for its reader, as a redirection does.
int openOutputFile(const std::string& name, OutputFile& out);

// Writes all the bytes; 0 or the errno value of the write that failed.
int writeOutputFile(OutputFile& out, const char* data, std::size_t size);

// Makes the bytes written the file's content: synced and renamed into place (a written-through
// file is closed). 0, or the errno value of what failed; then a replaced file is as it was.
int finishOutputFile(OutputFile& out);

// Drops what was written: the file named stays as it was (a written-through file keeps what
// reached it).
void dropOutputFile(OutputFile& out);

// The whole of text into the named file, by the rule above; 0 or an errno value.
int writeNamedFile(const std::string& name, const std::string& text);

}  // namespace tarn
