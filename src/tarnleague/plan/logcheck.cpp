/*
 * Compares a stored log with what is expected of it, from the cheapest evidence to the dearest.
 * checkStoredLog goes by the length, the checksum and the first line, while holdsGamesOf walks the
 * log in step with a text of the same games played again. forfeitsOfLog finds where games were
 * forfeited, which such a replay needs in order to end them alike. The log's lines come through
 * readUnitLogLines, whose callback returns false to stop early.
 */
#include "tarnleague/plan/logcheck.h"

#include <cstdint>
#include <cstring>

#include "base/checksum.h"
#include "tarnleague/plan/compress.h"
#include "tarnleague/plan/directory.h"

namespace tarn {

const char* logCheckText(LogCheck check) {
    switch (check) {
        case LogCheck::Agrees:
            return "agrees with its result";
        case LogCheck::OtherLength:
            return "its length is not the one its result records";
        case LogCheck::OtherChecksum:
            return "its checksum is not the one its result records";
        case LogCheck::NotGzip:
            // The same finding has two causes, so the message asks whether this build can inflate
            // at all.
            return gzipAvailable() ? "is not a whole gzip file"
                                   : "is compressed, and this build reads no gzip";
        case LogCheck::OtherHeader:
            return "its first line is not its unit's LEAGUE_UNIT line";
        case LogCheck::OtherGames:
            return "its games are not the ones its players play from its start states";
    }
    return "";
}

LogCheck checkStoredLog(const std::string& path, const LeaguePlan& plan, const UnitResult& result) {
    long long length = 0;
    std::uint64_t sum = 0;
    // A file that cannot be read is reported as OtherLength too.
    if (!readLengthAndChecksum(path, length, sum) || length != result.log.bytes)
        return LogCheck::OtherLength;
    if (sum != result.log.checksum) return LogCheck::OtherChecksum;
    std::string header = unitLogHeader(plan, result.unit), why;
    // Stays false when the log has no line at all, so an empty log ends as OtherHeader.
    bool first = false;
    int read = readUnitLogLines(
        path,
        [&](const RawLine& line) {
            // A cut or overlong line does not count as the header, even if the text at hand
            // matches.
            first = !line.cut && !line.tooLong && std::string(line.text, line.length) == header;
            return false;
        },
        why);
    if (read != 0) return LogCheck::NotGzip;  // the bytes read above: only inflating can fail
    return first ? LogCheck::Agrees : LogCheck::OtherHeader;
}

// A line with the value of a time or clock line left out.
static std::string withoutTime(const char* text, size_t length) {
    std::string line(text, length);
    // The key alone stands for the whole line, so "START_TIME 5" and "START_TIME 9" compare equal,
    // but a START_TIME line still differs from an END_TIME line.
    for (const char* key : {"START_TIME ", "START_CLOCK ", "END_TIME ", "END_CLOCK "})
        if (line.compare(0, std::strlen(key), key) == 0) return key;
    return line;
}

bool holdsGamesOf(const std::string& path, const std::string& text) {
    size_t at = 0;
    bool same = true;
    std::string why;
    int read = readUnitLogLines(
        path,
        [&](const RawLine& line) {
            size_t end = text.find('\n', at);
            // The test for npos must come before end - at is used as a length. A log with more
            // lines than text fails here.
            same = !line.cut && !line.tooLong && end != std::string::npos &&
                   withoutTime(line.text, line.length) == withoutTime(text.data() + at, end - at);
            // With no newline found, end + 1 wraps round to 0, but same is then false and the
            // reading stops.
            at = end + 1;
            return same;
        },
        why);
    // at reaches the end of text only when each of its lines was matched, so a log that stops
    // early fails here. The last line of text needs its newline.
    return read == 0 && same && at == text.size();
}

std::vector<ForcedForfeit> forfeitsOfLog(const std::string& path) {
    std::vector<ForcedForfeit> forfeits;
    // Starts at -1 so that the first START_TIME line makes it game 0.
    long long game = -1;
    int moves = 0;
    std::string why;
    readUnitLogLines(
        path,
        [&](const RawLine& raw) {
            std::string line(raw.text, raw.length);
            if (line.compare(0, 11, "START_TIME ") == 0) {
                game++;
                moves = 0;
            }
            if (line.compare(0, 6, "MOVES ") == 0) moves++;
            Forfeit kind;
            // The side is at place 8, a blank at 9 and the kind's name from 10 on; a size above 10
            // makes these places exist and the name non-empty.
            if (line.size() > 10 && line.compare(0, 8, "FORFEIT ") == 0 &&
                (line[8] == 'A' || line[8] == 'B') && line[9] == ' ' &&
                readForfeitName(line.substr(10), kind))
                forfeits.push_back({game, moves + 1, line[8] == 'A' ? 0 : 1, kind});
            return true;
        },
        why);
    return forfeits;
}

}  // namespace tarn
