/*
 * Writes the game records of finished units into one PGN file by reading each unit's log back line
 * by line. The units are sorted by number first, then each log is streamed through a buffer into
 * the shared output file. One error value passes through all the writes: once it is set, no later
 * unit is read and the output is dropped instead of finished.
 */
#include "tarnleague/control/records.h"

#include <algorithm>
#include <cstdio>

#include "base/outputfile.h"
#include "base/text.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/pgn.h"

namespace tarn {

constexpr size_t PgnChunk = 1 << 16;  // records gathered before they are written out

// Writes the records of one unit's games to out as its log is read; the games written. A unit
// whose log cannot be read, or holds fewer games than its result counts, is named on standard
// error.
static long long writeUnitRecords(const PlacedUnit& u, const std::string& event,
                                  const std::string& path, OutputFile& out, int& error) {
    const UnitResult& r = *u.result;
    if (r.log.name.empty()) {
        std::fprintf(stderr, "tarnleague: unit %lld kept no log; its games are not in %s\n", r.unit,
                     path.c_str());
        return 0;
    }
    PgnReading reading;
    reading.event = event;
    std::string records, why;
    int read = readUnitLogLines(
        u.dir + "/" + r.log.name,
        [&](const RawLine& line) {
            // A line marked cut is not parsed, so its text adds neither a record nor a game to the
            // count.
            if (!line.cut) readPgnLine(reading, line, records);
            if (records.size() >= PgnChunk && error == 0) {
                error = writeOutputFile(out, records.data(), records.size());
                records.clear();
            }
            // A failed write returns false here, which tells the reader to stop.
            return error == 0;
        },
        why);
    // What is left below PgnChunk after the last line is still in the buffer and goes out here.
    if (error == 0) error = writeOutputFile(out, records.data(), records.size());
    if (read != 0)
        std::fprintf(stderr, "tarnleague: %s; its games are not in %s\n", why.c_str(),
                     path.c_str());
    else if (reading.games != r.tally.games)
        std::fprintf(stderr, "tarnleague: unit %lld: its log holds %lld of its %lld games\n",
                     r.unit, reading.games, r.tally.games);
    return read != 0 ? 0 : reading.games;
}

Status writePgn(const std::string& path, const LeaguePlan& plan, std::vector<PlacedUnit> units) {
    // The units came by value, so sorting them leaves the caller's order alone.
    std::sort(units.begin(), units.end(), [](const PlacedUnit& a, const PlacedUnit& b) {
        return a.result->unit < b.result->unit;
    });
    OutputFile out;
    int error = openOutputFile(path, out);
    if (error != 0) return systemFailure(path, error);
    std::string event = "tarnleague " + leagueKey(plan);
    long long written = 0, games = 0;
    for (const PlacedUnit& u : units) {
        if (error == 0) written += writeUnitRecords(u, event, path, out, error);
        games += u.result->tally.games;
    }
    if (error == 0) error = finishOutputFile(out);
    if (error != 0) {
        dropOutputFile(out);
        return systemFailure(path, error);
    }
    // Missing games make the status 1, but the finished file stays: with two units of 100 games,
    // one without a log, it holds 100 of 200.
    if (written != games)
        return failure(
            1, format("%s holds %lld of the units' %lld games", path.c_str(), written, games));
    return done();
}

}  // namespace tarn
