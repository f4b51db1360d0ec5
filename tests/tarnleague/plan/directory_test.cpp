#include "tarnleague/plan/directory.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "support.h"

namespace tarn {

// The names in a directory, . and .. left out.
static std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.insert(e->d_name);
    closedir(d);
    return names;
}

TEST(Ledger, AnAtomicWriteLeavesTheWholeFileAndNothingElse) {
    TempDir dir;
    std::string path = dir.file("u000004.result");
    ASSERT_EQ(writeFileAtomically(path, "old\n"), 0);
    ASSERT_EQ(writeFileAtomically(path, "new text\nof two lines\n"), 0);
    std::string text;
    ASSERT_EQ(readWholeFile(path, text), 0);
    EXPECT_EQ(text, "new text\nof two lines\n");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"u000004.result"});
    EXPECT_EQ(readWholeFile(dir.file("missing"), text), ENOENT);
    EXPECT_EQ(writeFileAtomically(dir.file("no/such/dir/file"), "x"), ENOENT);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"u000004.result"});
}

TEST(Ledger, MakingADirectoryMakesItsParentsAndAcceptsOneThatExists) {
    TempDir dir;
    EXPECT_EQ(makeDirectory(dir.file("a/b/c")), 0);
    EXPECT_EQ(makeDirectory(dir.file("a/b/c")), 0);
    EXPECT_EQ(access(dir.file("a/b/c").c_str(), W_OK), 0);
    writeFile(dir.file("plain"), "x");
    EXPECT_NE(makeDirectory(dir.file("plain/d")), 0);
}

TEST(Ledger, ADirectoryIsLockedForOneRunAtATime) {
    TempDir dir;
    int error = 0;
    int held = lockDirectory(dir.path(), false, error);
    ASSERT_GE(held, 0);
    EXPECT_EQ(lockDirectory(dir.path(), false, error), -1);
    EXPECT_EQ(error, EWOULDBLOCK);
    close(held);
    int again = lockDirectory(dir.path(), false, error);
    EXPECT_GE(again, 0);
    close(again);
    EXPECT_EQ(lockDirectory(dir.file("missing"), false, error), -1);
    EXPECT_EQ(error, ENOENT);
}

}  // namespace tarn
