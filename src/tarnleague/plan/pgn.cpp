/*
 * Turns a unit's log into PGN records as its lines go by. readPgnLine keeps the game under way in
 * a PgnReading, starts afresh at a start-time line and writes the record at the end-time line. The
 * same PgnReading must therefore be passed for the log's lines, in their order. pgnRecords does
 * this for a log held in memory.
 */
#include "tarnleague/plan/pgn.h"

#include "base/text.h"
#include "game/logreader.h"

namespace tarn {

namespace {

// What a game's block of the log says, as it is read.
struct GameRecord {
    std::string start, white, black;
    int scoreA = 0, scoreB = 0;
    bool scored = false;
};

// A tag value with its quotes and backslashes escaped.
std::string tagValue(const std::string& value) {
    std::string escaped;
    for (char c : value) {
        // PGN strings stand between quotes, so a bare quote in a name would end the tag early.
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string record(const GameRecord& g, const std::string& event) {
    // The result is seen from White, who is player A: a score of 3-5 gives 0-1, and equal scores
    // give a draw.
    const char* result = g.scoreA > g.scoreB ? "1-0" : g.scoreA < g.scoreB ? "0-1" : "1/2-1/2";
    std::string text = "[Event \"" + tagValue(event) + "\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n";
    text += "[Round \"?\"]\n[White \"" + tagValue(g.white) + "\"]\n[Black \"" + tagValue(g.black) +
            "\"]\n[Result \"" + result + "\"]\n\n";
    text +=
        "{start state " + g.start + format(", score %d-%d} ", g.scoreA, g.scoreB) + result + "\n\n";
    return text;
}

}  // namespace

void readPgnLine(PgnReading& r, const RawLine& raw, std::string& records) {
    LogFields line = parseLogFields(raw);
    std::string value(line.value != nullptr ? line.value : "", line.valueLength);
    if (line.key == LogKey::Seed) r.seed = value;
    if (line.key == LogKey::StartTime) {
        // The seed is copied at the start of the game, so a SEED line that comes later does not
        // change this game's start state.
        r.start = r.seed;
        r.white = r.black = "";
        r.scored = false;
    }
    if (line.key == LogKey::StratA) r.white = value;
    if (line.key == LogKey::StratB) r.black = value;
    if (line.key == LogKey::FinalScore) {
        r.scoreA = line.first, r.scoreB = line.second;
        r.scored = true;
    }
    // A game that ends without a final score gives no record and is not counted.
    if (line.key == LogKey::EndTime && r.scored) {
        records += record(GameRecord{r.start, r.white, r.black, r.scoreA, r.scoreB, true}, r.event);
        r.games++;
    }
    // Clearing comes after the record is written, as the record uses these fields. The seed is
    // kept for a next game that has no SEED line before it.
    if (line.key == LogKey::EndTime) {
        r.start = r.white = r.black = "";
        r.scored = false;
    }
}

std::string pgnRecords(const std::string& logText, const std::string& event) {
    std::string records;
    PgnReading reading;
    reading.event = event;
    size_t at = 0;
    while (at < logText.size()) {
        size_t end = logText.find('\n', at);
        if (end == std::string::npos) break;  // a line cut short ends no game
        RawLine raw;
        // raw only points into logText; readPgnLine copies what it keeps into strings.
        raw.text = logText.data() + at;
        raw.length = end - at;
        at = end + 1;
        readPgnLine(reading, raw, records);
    }
    return records;
}

}  // namespace tarn
