/*
 * Looks for the random seed of a logged run among the clock seconds its start time text can mean.
 * The text is read as local time first, and at fixed zone offsets only when that finds no seed.
 * The seconds around each reading are tried as seeds: the first game's logged cards are dealt from
 * the seed as a quick check, then the whole run is replayed. The search goes on after a match,
 * because a second seed that also replays makes the answer ambiguous.
 */
#include "game/seedrecovery.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <set>

#include "base/text.h"
#include "game/random.h"

namespace tarn {

namespace {

const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A broken-down time as ctime lays it out, without the newline.
std::string ctimeText(const std::tm& t) {
    // Out of range, either value would index past its table; the empty text then equals no text
    // that was parsed.
    if (t.tm_wday < 0 || t.tm_wday > 6 || t.tm_mon < 0 || t.tm_mon > 11) return "";
    return format("%.3s %.3s%3d %.2d:%.2d:%.2d %d", weekdays[t.tm_wday], months[t.tm_mon],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
}

// The fields of a ctime text, weekday aside; false when it is none.
bool readCtimeFields(const std::string& text, std::tm& t) {
    char day[4], month[4];
    int used = 0;
    t = std::tm();
    // %n is not counted among the 7 conversions; used falls short of the size when anything
    // follows the year, an embedded NUL included.
    if (std::sscanf(text.c_str(), "%3s %3s %d %d:%d:%d %d%n", day, month, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec, &t.tm_year, &used) != 7 ||
        used != (int)text.size())
        return false;
    t.tm_year -= 1900;
    // An unknown month leaves tm_mon at 12, so t must not be used after false.
    for (t.tm_mon = 0; t.tm_mon < 12; ++t.tm_mon)
        if (std::string(month) == months[t.tm_mon]) return true;
    return false;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (month 1 to 12).
long long daysFromCivil(long long year, int month, int day) {
    // Years are counted from March, which puts a leap day at the end of its year.
    year -= month <= 2;
    // Rounds down for negative years too, where plain division would round towards zero.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // March is month 0 here: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the days of March.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era is 4 and the day of the era 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The logged cards and final score of a run's first game.
struct FirstGame {
    std::vector<int> cardsA, cardsB;
    // Stays false when the run ends before a final score; the cards then hold just the moves
    // logged so far.
    bool finished = false;
    int scoreA = 0, scoreB = 0;
};

FirstGame firstGameOf(std::FILE* file, long long limit, const LoggedRun& run) {
    FirstGame first;
    auto scanner = std::make_unique<RunScanner>();
    long long end = run.endOffset > run.startOffset ? run.endOffset : limit;
    if (limit >= 0 && end > limit) end = limit;
    startScanning(*scanner, file, run.startOffset, run.startLine, end);
    for (ScanEvent e; (e = nextScanEvent(*scanner)) != ScanEvent::RunEnd && e != ScanEvent::End &&
                      e != ScanEvent::ReadError;) {
        if (e == ScanEvent::Move) {
            first.cardsA.push_back(scanner->moveA);
            first.cardsB.push_back(scanner->moveB);
        } else if (e == ScanEvent::GameEnd) {
            first.finished = true;
            first.scoreA = scanner->scoreA;
            first.scoreB = scanner->scoreB;
            break;
        }
    }
    return first;
}

// The search over the candidates, in order, until two different games replay the run.
struct Search {
    std::FILE* file;
    long long limit;
    const LoggedRun& run;
    int cards;
    StrategyFactory& players;
    ReplayPreparation* preparation;
    FirstGame first;
    std::set<std::uint32_t> tried;  // the first draws of the seeds tried: one game each
    RecoveredSeed found;

    // Tries one seed; false once the search is over (two seeds replay the run).
    bool tryCandidate(const NamedSecond& named, std::uint32_t seed) {
        // Seeds that agree after one draw would replay alike, and the second would pass for a
        // rival answer.
        if (!tried.insert(randomStateAfter(seed)).second) return true;
        // Needs a card for each turn, so a first game cut short or forfeited early goes straight
        // to the full replay.
        if (first.finished && first.cardsA.size() == (size_t)cards) {
            DealtGame dealt = dealLoggedGame(cards, seed, first.cardsA, first.cardsB);
            if (dealt.scoreA != first.scoreA || dealt.scoreB != first.scoreB) return true;
        }
        GameObserver* watcher = preparation != nullptr ? preparation->prepare() : nullptr;
        ReplayResult r = replayLoggedRun(file, limit, run, seed, cards, players, watcher);
        // A cut-off run counts as a match: its logged part replayed and only the END lines are
        // lacking.
        if (r.outcome != ReplayOutcome::Exact && r.outcome != ReplayOutcome::CutOff) return true;
        if (found.status == Recovery::Found) {
            found.status = Recovery::Ambiguous;
            found.other = seed;
            return false;
        }
        found.status = Recovery::Found;
        found.seed = seed;
        found.from = named;
        found.replay = r;
        // Goes on after the first match, to learn whether another seed replays the run too.
        return true;
    }

    // Tries the seconds around each reading of the text in the zones asked for, the second
    // it names first, then those before it, then those after; false once the search is over.
    bool tryZones(const std::vector<NamedSecond>& named, bool localZone) {
        for (const NamedSecond& n : named) {
            if (n.localZone != localZone) continue;
            // The order decides which seed is kept as found when two match.
            for (int d = 0; d >= -SeedSecondsBefore; --d)
                if (!tryCandidate(n, (std::uint32_t)(n.second + d))) return false;
            for (int d = 1; d <= SeedSecondsAfter; ++d)
                if (!tryCandidate(n, (std::uint32_t)(n.second + d))) return false;
        }
        return true;
    }
};

}  // namespace

std::vector<NamedSecond> secondsNamedBy(const std::string& text) {
    std::vector<NamedSecond> named;
    std::tm fields;
    if (!readCtimeFields(text, fields)) return named;
    // In the hour that repeats when clocks go back, both settings are valid and name two different
    // seconds.
    for (int dst : {0, 1}) {
        std::tm t = fields;
        t.tm_isdst = dst;
        const std::time_t second = std::mktime(&t);
        std::tm back;
        // Reading the second back rejects a wrong weekday, a date mktime had to normalize and a
        // daylight setting not in force then.
        if (second == (std::time_t)-1 || localtime_r(&second, &back) == nullptr ||
            ctimeText(back) != text)
            continue;
        if (named.empty() || named.back().second != (long long)second)
            named.push_back({(long long)second, true, 0});
    }
    const long long utc =
        daysFromCivil(1900LL + fields.tm_year, fields.tm_mon + 1, fields.tm_mday) * 86400 +
        fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    const std::time_t shown = (std::time_t)utc;
    std::tm back;
    if (gmtime_r(&shown, &back) == nullptr || ctimeText(back) != text) return named;
    const size_t local = named.size();
    // Zones east of UTC have positive offsets: 12:00 at offset 3600 is 11:00 UTC, hence utc -
    // offset.
    for (int offset = EarliestZoneOffset; offset <= LatestZoneOffset; offset += ZoneStep) {
        bool seen = false;
        for (size_t i = 0; i < local; ++i) seen = seen || named[i].second == utc - offset;
        if (!seen) named.push_back({utc - offset, false, offset});
    }
    return named;
}

RecoveredSeed recoverSeed(std::FILE* file, long long limit, const LoggedRun& run, int cards,
                          StrategyFactory& players, ReplayPreparation* preparation) {
    const std::vector<NamedSecond> named = secondsNamedBy(run.startTime);
    // The values follow the order of Search's fields, so the two must change together.
    Search search{file, limit, run, cards, players, preparation, firstGameOf(file, limit, run),
                  {},   {}};
    if (named.empty()) {
        search.found.status = Recovery::NoTime;
        return search.found;
    }
    // Without a first final score the quick check cannot run, and every zone candidate would cost
    // a full replay.
    if (search.tryZones(named, true) && search.found.status == Recovery::None &&
        search.first.finished)
        search.tryZones(named, false);
    return search.found;
}

std::string recoveryNote(const RecoveredSeed& found) {
    std::string note = format("seed %lu, recovered from the start time", (unsigned long)found.seed);
    if (!found.from.localZone) {
        // The sign is printed apart, since division would carry it into both parts: -12600 gives
        // UTC-03:30.
        const int offset = found.from.offset < 0 ? -found.from.offset : found.from.offset;
        note += format(" read as UTC%c%02d:%02d", found.from.offset < 0 ? '-' : '+', offset / 3600,
                       offset / 60 % 60);
    }
    return note;
}

}  // namespace tarn
