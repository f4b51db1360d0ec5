#include "logfile/gzipstream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "support.h"

#ifdef TARN_LOGFILE_ZLIB
#include <zlib.h>
#endif

namespace tarn {
namespace {

#ifdef TARN_LOGFILE_ZLIB

// The text as one gzip member, written by zlib's own gzip writer.
std::string gzipped(const std::string& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, (uLong)text.size()), '\0');
    z.next_in = (Bytef*)text.data();
    z.avail_in = (uInt)text.size();
    z.next_out = (Bytef*)&out[0];
    z.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Lines as a log has them, varied enough that they do not compress to nothing.
std::string logLike(size_t bytes) {
    std::mt19937 g(7);
    std::string text;
    while (text.size() < bytes)
        text += "MOVES " + std::to_string(g() % 13 + 1) + " " + std::to_string(g() % 13 + 1) + "\n";
    return text;
}

// The stream over the bytes, written to a file in dir; null with why when it is refused.
std::FILE* openBytes(const TempDir& dir, const std::string& bytes, std::string& why) {
    writeFile(dir.file("data.gz"), bytes);
    int fd = open(dir.file("data.gz").c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    return openGzipStream(fd, why);
}

// What a read of up to size bytes at offset gives.
std::string readAt(std::FILE* file, long long offset, size_t size) {
    std::string got(size, '\0');
    EXPECT_EQ(fseeko(file, (off_t)offset, SEEK_SET), 0);
    got.resize(std::fread(&got[0], 1, size, file));
    return got;
}

// Reads at offsets in any order give the plain bytes: forward, back to the beginning, more
// readers interleaved than there are cursors, across the seam of two members and past the end.
TEST(GzipStream, ReadsThePlainBytesAtAnyOffset) {
    TempDir dir;
    const std::string first = logLike(300000), second = logLike(200000) + "SEED 5\n";
    const std::string plain = first + second;
    std::string why;
    std::FILE* file = openBytes(dir, gzipped(first) + gzipped(second), why);
    ASSERT_NE(file, nullptr) << why;
    EXPECT_EQ(readAt(file, 0, plain.size() + 10), plain);
    EXPECT_EQ(readAt(file, (long long)first.size() - 5, 10), plain.substr(first.size() - 5, 10));
    EXPECT_EQ(readAt(file, (long long)plain.size() - 3, 100), plain.substr(plain.size() - 3));
    EXPECT_EQ(readAt(file, (long long)plain.size() + 5, 100), "");
    // Readers each going forward through a stretch of their own, one more than the cursors.
    const int readers = GzipCursors + 1;
    std::vector<long long> at(readers);
    for (int r = 0; r < readers; r++) at[(size_t)r] = (long long)plain.size() * r / readers;
    for (int step = 0; step < 40; step++)
        for (int r = 0; r < readers; r++) {
            long long& offset = at[(size_t)r];
            ASSERT_EQ(readAt(file, offset, 1000), plain.substr((size_t)offset, 1000)) << r;
            offset += 1000;
        }
    std::mt19937 g(3);
    for (int i = 0; i < 200; i++) {
        long long offset = (long long)(g() % plain.size());
        size_t size = g() % 70000;
        ASSERT_EQ(readAt(file, offset, size), plain.substr((size_t)offset, size)) << offset;
    }
    EXPECT_EQ(std::fclose(file), 0);
}

// Data that does not inflate whole is refused when opened, with what is wrong with it; an empty
// member is an empty log.
TEST(GzipStream, RefusesDataThatDoesNotInflateWhole) {
    const std::string plain = logLike(100000);
    const std::string packed = gzipped(plain);
    std::string flipped = packed;
    flipped[packed.size() / 2] = (char)(flipped[packed.size() / 2] ^ 0x55);
    std::string badCheck = packed;
    badCheck[packed.size() - 6] = (char)(badCheck[packed.size() - 6] ^ 1);  // in the CRC
    const std::string cut = "damaged gzip data (cut off before its end)";
    struct Case {
        const char* what;
        std::string bytes;
        std::string why;  // "" when it opens; a prefix of the reason otherwise
    } cases[] = {
        {"cut in the header", packed.substr(0, 5), cut},
        {"cut in the data", packed.substr(0, packed.size() / 2), cut},
        {"cut in the trailer", packed.substr(0, packed.size() - 3), cut},
        {"a byte changed in the data", flipped, "damaged gzip data ("},
        {"a changed checksum", badCheck, "damaged gzip data (incorrect data check)"},
        {"something after the data", packed + "SEED 7\n", "damaged gzip data ("},
        {"an empty member", gzipped(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string why;
        std::FILE* file = openBytes(dir, c.bytes, why);
        if (c.why.empty()) {
            ASSERT_NE(file, nullptr) << why;
            EXPECT_EQ(readAt(file, 0, 10), "");
            std::fclose(file);
            continue;
        }
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(why.compare(0, c.why.size(), c.why), 0) << why;
    }
}

#else

TEST(GzipStream, RefusesEveryStreamWithoutZlib) {
    TempDir dir;
    writeFile(dir.file("data.gz"), "\x1f\x8b");
    std::string why;
    EXPECT_EQ(openGzipStream(open(dir.file("data.gz").c_str(), O_RDONLY), why), nullptr);
    EXPECT_EQ(why, "a gzip log, and this program was built without zlib");
}

#endif

}  // namespace
}  // namespace tarn
