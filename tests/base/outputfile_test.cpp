#include "base/outputfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support.h"

namespace tarn {
namespace {

// A write that fails part-way (here at a file-size limit) leaves the file named as it was,
// mode and all, and no temporary file beside it.
TEST(OutputFile, AFailedWriteLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string path = dir.file("kept");
    writeFile(path, "old\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(writeNamedFile(path, std::string(5000, 'x')) == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(path), "old\n");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    std::string listing = runProgram("/bin/ls", {"-A", dir.path()}, "", "/").out;
    EXPECT_EQ(listing, "kept\n");
}

// What cannot take a file's bytes is refused with its errno value, and left as it was.
TEST(OutputFile, RefusesWhatCannotHoldAFile) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0755), 0);
    ASSERT_EQ(symlink("nothing", dir.file("dangling").c_str()), 0);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = dir.file("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(fd, (sockaddr*)&address, sizeof address), 0);
    struct Case {
        const char* name;
        int error;
    } cases[] = {{"adir", EISDIR}, {"dangling", ENOENT}, {"socket", ENXIO}, {"no/such", ENOENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeNamedFile(dir.file(c.name), "text\n"), c.error);
    }
    close(fd);
    EXPECT_EQ(readFile(dir.file("dangling")), "");
    struct stat info;
    EXPECT_EQ(lstat(dir.file("dangling").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

}  // namespace
}  // namespace tarn
