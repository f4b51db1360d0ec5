#include "tarnleague/plan/logcheck.h"

#include "base/checksum.h"
#include "tarnleague/plan/compress.h"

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
            return gzipAvailable() ? "is not a whole gzip file"
                                   : "is compressed, and this build reads no gzip";
        case LogCheck::OtherHeader:
            return "its first line is not its unit's LEAGUE_UNIT line";
        case LogCheck::OtherGames:
            return "its games are not the ones its players play from its start states";
    }
    return "";
}

LogCheck checkStoredLog(const std::string& bytes, const LeaguePlan& plan, const UnitResult& result,
                        std::string& text) {
    if ((long long)bytes.size() != result.log.bytes) return LogCheck::OtherLength;
    if (fnv1a64(bytes.data(), bytes.size()) != result.log.checksum) return LogCheck::OtherChecksum;
    if (looksGzipped(bytes)) {
        if (gunzipText(bytes, text) != 0) return LogCheck::NotGzip;
    } else {
        text = bytes;
    }
    std::string header = unitLogHeader(plan, result.unit) + "\n";
    if (text.compare(0, header.size(), header) != 0) return LogCheck::OtherHeader;
    return LogCheck::Agrees;
}

// The log's text with the values of its START/END time and clock lines left out.
static std::string withoutTimes(const std::string& log) {
    std::string kept;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end + 1;
        std::string line = log.substr(at, end - at);
        at = end;
        for (const char* key : {"START_TIME ", "START_CLOCK ", "END_TIME ", "END_CLOCK "})
            if (line.compare(0, std::string(key).size(), key) == 0) line = std::string(key) + "\n";
        kept += line;
    }
    return kept;
}

std::vector<ForcedForfeit> forfeitsOfLog(const std::string& text) {
    std::vector<ForcedForfeit> forfeits;
    long long game = -1;
    int moves = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 11, "START_TIME ") == 0) {
            game++;
            moves = 0;
        }
        if (line.compare(0, 6, "MOVES ") == 0) moves++;
        Forfeit kind;
        if (line.size() > 10 && line.compare(0, 8, "FORFEIT ") == 0 &&
            (line[8] == 'A' || line[8] == 'B') && line[9] == ' ' &&
            readForfeitName(line.substr(10), kind))
            forfeits.push_back({game, moves + 1, line[8] == 'A' ? 0 : 1, kind});
    }
    return forfeits;
}

bool sameGames(const std::string& a, const std::string& b) {
    return withoutTimes(a) == withoutTimes(b);
}

}  // namespace tarn
