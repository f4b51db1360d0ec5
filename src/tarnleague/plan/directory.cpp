/*
 * Names, writes, reads and clears the files of a league's output directory. Nothing is remembered
 * between calls: the directory is the state, and file names are what tell a finished unit from a
 * leftover. entryKind recognises the names, listEntries turns them into a bit mask per unit, and
 * readFinished and tidyDirectory decide from that mask what counts and what goes. This rests on
 * the commit order, result before log, and on writeFileAtomically, which lets a final name appear
 * once the content is on the disk. A run takes lockDirectory's lock before it changes the
 * directory.
 */
#include "tarnleague/plan/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "base/checksum.h"
#include "base/text.h"
#include "base/writes.h"
#include "game/logreader.h"
#include "logfile/logfile.h"
#include "tarnleague/plan/unitcost.h"

namespace tarn {

static const char* const planName = "league.plan";
static const char* const damagedName = "league.damaged";
// damagedUnits demands this text at the very start of the file and begins reading units right
// after it, so a changed header makes existing lists read as empty.
static const char* const damagedHeader = "tarnleague damaged 1\n";
constexpr size_t ChecksumBlock = 1 << 16;  // bytes of a log read at a time for its checksum
// Shared by temporaryPath, which writes it, and entryKind, which looks for it; tidyDirectory finds
// leftovers through that match.
static const char* const tmpMark = ".tmp.";

std::string planPath(const std::string& dir) {
    return dir + "/" + planName;
}

// The number is padded to six digits and grows beyond them: unit 17 gives u000017.log, unit
// 1234567 gives u1234567.log. entryKind refuses fewer than six, so the width must change in both
// places.
std::string unitLogPath(const std::string& dir, long long unit) {
    return dir + format("/u%06lld.log", unit);
}

std::string unitResultPath(const std::string& dir, long long unit) {
    return dir + format("/u%06lld.result", unit);
}

std::string unitLogName(long long unit, LogForm form) {
    if (form == LogForm::None) return "";
    return format(form == LogForm::Gzip ? "u%06lld.log.gz" : "u%06lld.log", unit);
}

// The process id keeps two processes from writing to the same temporary file. Two threads of one
// process writing the same path would still share the name.
std::string temporaryPath(const std::string& path) {
    return path + tmpMark + std::to_string((long)getpid());
}

int makeDirectory(const std::string& dir) {
    // Stops at each slash and at the end: "a/b" makes "a", then "a/b". Starting at 1 skips the
    // leading slash of an absolute path.
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at < dir.size() && dir[at] != '/') continue;
        std::string prefix = dir.substr(0, at);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    }
    // An existing name passes the EEXIST test above even when it is a plain file, so the kind of
    // the last component is checked here.
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int writeFileSynced(const std::string& path, const std::string& text, const char** step) {
    const char* ignored;
    // Bound to the caller's pointer or to a dummy, so the steps below can be recorded without a
    // null test. A failing close after a good sync is reported as "sync".
    const char*& at = step != nullptr ? *step : ignored;
    at = "create";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    at = "write";
    int error = writeAll(fd, text.data(), text.size());
    if (error == 0) at = "sync";
    // The data must reach the disk before writeFileAtomically renames the file; otherwise a crash
    // could leave the final name on an incomplete file.
    if (error == 0 && fdatasync(fd) != 0) error = errno;
    // close can report a write error of its own; an earlier error is kept, since it is the cause.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) unlink(path.c_str());
    return error;
}

int writeFileAtomically(const std::string& path, const std::string& text) {
    std::string temporary = temporaryPath(path);
    int error = writeFileSynced(temporary, text);
    // The temporary lies in the same directory, so rename replaces the old file in one step and a
    // reader sees either the old content or the new.
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    return error;
}

int readWholeFile(const std::string& path, std::string& text) {
    // After a failure part way, text holds what was read up to then, so callers must look at the
    // error first.
    text.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[4096];
    int error = 0;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        text.append(buffer, (size_t)n);
    }
    close(fd);
    return error;
}

PlanRead readPlanFile(const std::string& dir, LeaguePlan& plan, int& error) {
    std::string text;
    error = readWholeFile(planPath(dir), text);
    if (error == ENOENT) return PlanRead::Missing;
    if (error != 0) return PlanRead::Unreadable;
    return parsePlan(text, plan) ? PlanRead::Ok : PlanRead::Damaged;
}

// The kind of a directory entry of a league, and the unit it belongs to.
enum class EntryKind { Other, Log, Result, Cost, Distance, Temporary };

// uNNNNNN.log, uNNNNNN.log.gz, uNNNNNN.result and uNNNNNN.cost (six digits or more); their
// temporary names and the plan's (NAME.tmp.PID).
static EntryKind entryKind(const std::string& name, long long& unit) {
    // Temporary names are judged by what stands before the mark: u000017.log.tmp.812 is Temporary,
    // notes.tmp.812 is Other and so is never deleted. The base holds no further mark, so the
    // recursion ends after one step. unit is left unset for temporaries.
    size_t mark = name.find(tmpMark);
    if (mark != std::string::npos) {
        std::string base = name.substr(0, mark);
        long long ignored = 0;
        bool ours =
            base == planName || base == damagedName || entryKind(base, ignored) != EntryKind::Other;
        return ours ? EntryKind::Temporary : EntryKind::Other;
    }
    // digits becomes the index of the first character after the number. For u000017.log it is 7,
    // the letter and six digits, leaving ".log" as suffix. The upper bound of 16 allows fifteen
    // digits, which fit a long long, so atoll cannot overflow.
    size_t digits = 1;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') digits++;
    if ((name[0] != 'u' && name[0] != 'd') || digits < 7 || digits > 16) return EntryKind::Other;
    unit = std::atoll(name.substr(1, digits - 1).c_str());
    std::string suffix = name.substr(digits);
    if (name[0] == 'd') return suffix == ".distance" ? EntryKind::Distance : EntryKind::Other;
    if (suffix == ".log" || suffix == ".log.gz") return EntryKind::Log;
    if (suffix == ".result") return EntryKind::Result;
    if (suffix == ".cost") return EntryKind::Cost;
    return EntryKind::Other;
}

// The name without trailing slashes and a leading "./".
static std::string plainName(std::string name) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    while (name.compare(0, 2, "./") == 0 && name.size() > 2) name.erase(0, 2);
    return name;
}

// Whether two names are of one directory: the same file where both exist, else the same name.
static bool sameDirectory(const std::string& a, const std::string& b) {
    // Device and inode see through symlinks and different spellings of a path. If either directory
    // is missing, the text decides, so "./out" and "out/" still match.
    struct stat x, y;
    if (stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0)
        return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    return plainName(a) == plainName(b);
}

bool isLeagueFile(const std::string& path, const std::vector<std::string>& dirs) {
    // The name as given covers a file that does not exist yet, for which realpath fails; the
    // resolved name covers a symlink pointing into a league.
    std::vector<std::string> names = {plainName(path)};
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        names.push_back(resolved);
        std::free(resolved);
    }
    for (const std::string& name : names) {
        size_t slash = name.rfind('/');
        // A bare name lies in ".", and "/league.plan" lies in "/", where cutting at the slash
        // would leave an empty name.
        std::string dir = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
        std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        long long unit = 0;
        if (base != planName && base != damagedName && entryKind(base, unit) == EntryKind::Other)
            continue;
        // An existing plan marks a league's directory; dirs covers those whose plan has not been
        // written yet.
        if (access(planPath(dir).c_str(), F_OK) == 0) return true;
        for (const std::string& d : dirs)
            if (sameDirectory(dir, d)) return true;
    }
    return false;
}

// The entries of the directory: for each unit found, whether a log (bit 1), its result (bit
// 2) and its cost (bit 4) exist; the temporary files' names. 0 or an errno value.
static int listEntries(const std::string& dir, std::map<long long, int>& units,
                       std::vector<std::string>* temporaries,
                       std::vector<std::string>* distances = nullptr) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return errno;
    // readdir returns null both at the end and on failure, and errno alone tells them apart.
    errno = 0;
    while (dirent* entry = readdir(d)) {
        long long unit = 0;
        EntryKind kind = entryKind(entry->d_name, unit);
        // A plain and a compressed log set the same bit, so the mask does not say which form
        // exists.
        if (kind == EntryKind::Log) units[unit] |= 1;
        if (kind == EntryKind::Result) units[unit] |= 2;
        if (kind == EntryKind::Cost) units[unit] |= 4;
        if (kind == EntryKind::Distance && distances != nullptr)
            distances->push_back(entry->d_name);
        if (kind == EntryKind::Temporary && temporaries != nullptr)
            temporaries->push_back(entry->d_name);
    }
    // Saved before closedir, which may change errno.
    int error = errno;
    closedir(d);
    return error;
}

// Whether a file exists, and its length.
static bool fileLength(const std::string& path, long long& length) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    length = (long long)info.st_size;
    return true;
}

bool readLengthAndChecksum(const std::string& path, long long& length, std::uint64_t& checksum) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOCTTY keeps a terminal from
    // becoming the controlling one; the fstat below then refuses both.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::unique_ptr<char[]> block(new char[ChecksumBlock]);
    length = 0;
    checksum = Fnv1aBasis;
    while (ok) {
        ssize_t got = read(fd, block.get(), ChecksumBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // The running value goes back in as the start of the next block, so the result does not
        // depend on the block size.
        checksum = fnv1a64(block.get(), (size_t)got, checksum);
        length += got;
    }
    close(fd);
    return ok;
}

int keepDamagedUnits(const std::string& dir, const std::vector<long long>& units) {
    std::string path = dir + "/" + damagedName;
    // Having no file to remove is success too, so clearing an empty list can be repeated.
    if (units.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    std::string text = damagedHeader;
    for (long long unit : units) text += format("unit %lld\n", unit);
    return writeFileAtomically(path, text);
}

std::vector<long long> damagedUnits(const std::string& dir) {
    std::string text;
    std::vector<long long> units;
    if (readWholeFile(dir + "/" + damagedName, text) != 0 || text.rfind(damagedHeader, 0) != 0)
        return units;
    std::istringstream lines(text.substr(std::strlen(damagedHeader)));
    std::string word;
    long long unit = 0;
    // Reading stops at the first pair that is not a word and a number; the units before it are
    // kept.
    while (lines >> word >> unit)
        if (word == "unit") units.push_back(unit);
    return units;
}

// Whether a unit's log has the checksum its result records.
static bool checksumAgrees(const std::string& path, const LogRecord& log) {
    long long length = 0;
    std::uint64_t checksum = 0;
    return readLengthAndChecksum(path, length, checksum) && length == log.bytes &&
           checksum == log.checksum;
}

int readFinished(const std::string& dir, const LeaguePlan& plan, Finished& finished, bool verify) {
    finished = Finished();
    std::vector<long long> wrong = verify ? damagedUnits(dir) : std::vector<long long>();
    std::map<long long, int> units;
    int error = listEntries(dir, units, nullptr);
    if (error != 0) return error;
    UnitRange range = shardUnits(plan);
    // The map is ordered by unit, which gives results and troubled their order without a sort.
    for (const auto& [unit, files] : units) {
        // A log without its result is passed over silently, as are units of other shards.
        if ((files & 2) == 0 || unit < range.begin || unit >= range.end) continue;
        std::string text, path = unitResultPath(dir, unit);
        UnitResult result;
        ResultRead read = readWholeFile(path, text) == 0 ? parseResult(text, plan, unit, result)
                                                         : ResultRead::Damaged;
        const std::string& log = result.log.name;
        // The name comes from the file's content and is about to be joined to a path, so it must
        // be one of this unit's own two log names.
        if (read == ResultRead::Ok && !log.empty() && log != unitLogName(unit, LogForm::Plain) &&
            log != unitLogName(unit, LogForm::Gzip))
            read = ResultRead::Damaged;
        long long length = 0;
        bool logThere = log.empty() || fileLength(dir + "/" + log, length);
        if (read == ResultRead::Ok && !logThere) continue;  // its commit did not finish
        bool found = std::find(wrong.begin(), wrong.end(), unit) != wrong.end();
        // The first matching test decides the trouble reported. The length costs one stat and
        // comes before the checksum, which reads the whole log; a shortened log that
        // league.damaged also lists is therefore LogDisagrees.
        if (read == ResultRead::Ok && !log.empty() && length != result.log.bytes)
            finished.troubled.push_back({unit, UnitTrouble::LogDisagrees, dir + "/" + log});
        else if (read == ResultRead::Ok && verify && !log.empty() &&
                 !checksumAgrees(dir + "/" + log, result.log))
            finished.troubled.push_back({unit, UnitTrouble::ChecksumDisagrees, dir + "/" + log});
        else if (read == ResultRead::Ok && found)
            finished.troubled.push_back(
                {unit, UnitTrouble::FoundWrong, log.empty() ? path : dir + "/" + log});
        else if (read == ResultRead::Ok)
            finished.results.push_back(result);
        else if (read == ResultRead::Foreign)
            finished.troubled.push_back({unit, UnitTrouble::Foreign, path});
        else if ((files & 1) != 0)  // a damaged result without its log is a leftover
            finished.troubled.push_back({unit, UnitTrouble::Damaged, path});
    }
    return 0;
}

int holdsUnits(const std::string& dir, bool& holds) {
    std::map<long long, int> units;
    std::vector<std::string> temporaries, distances;
    int error = listEntries(dir, units, &temporaries, &distances);
    holds = !units.empty() || !distances.empty();
    // A temporary plan does not count as a unit's file: a directory holding just
    // league.plan.tmp.812 leaves holds false.
    for (const std::string& name : temporaries)
        if (name.compare(0, std::strlen(planName), planName) != 0) holds = true;
    return error;
}

// Whether a unit's result names a log (it does unless it says "log none"); a result that
// cannot be read counts as naming one.
static bool resultNamesLog(const std::string& dir, long long unit) {
    std::string text;
    if (readWholeFile(unitResultPath(dir, unit), text) != 0) return true;
    // The newlines on both sides make it match a whole line, not part of a longer one.
    return text.find("\nlog none\n") == std::string::npos;
}

std::string distancePartPath(const std::string& dir, long long firstDeal) {
    return dir + format("/d%06lld.distance", firstDeal);
}

int listDistanceParts(const std::string& dir, std::vector<std::string>& names) {
    std::map<long long, int> units;
    names.clear();
    int error = listEntries(dir, units, nullptr, &names);
    // readdir gives no useful order; the zero padding makes text order agree with deal order for
    // six-digit numbers.
    std::sort(names.begin(), names.end());
    return error;
}

// Temporaries of any process id are removed, so it must not run while another process is writing
// here. A failure does not stop the work; the first one is returned.
int tidyDirectory(const std::string& dir) {
    std::map<long long, int> units;
    std::vector<std::string> temporaries;
    int error = listEntries(dir, units, &temporaries);
    for (const std::string& name : temporaries)
        if (unlink((dir + "/" + name).c_str()) != 0 && error == 0) error = errno;
    for (const auto& [unit, files] : units) {
        // Masks traced: 6 (result and cost, no log) loses both files, unless the result says "log
        // none", when both stay. 4 (cost alone) loses the cost. 7 is finished and untouched. 1 or
        // 5 keeps its log.
        bool unfinished = (files & 3) == 2 && resultNamesLog(dir, unit);
        if (unfinished && unlink(unitResultPath(dir, unit).c_str()) != 0 && error == 0)
            error = errno;
        if ((unfinished || (files & 2) == 0) && (files & 4) != 0 &&
            unlink(unitCostPath(dir, unit).c_str()) != 0 && error == 0)
            error = errno;
    }
    return error;
}

bool readUnitCost(const std::string& dir, long long unit, UnitCost& cost) {
    std::string text;
    // The unit inside the file must match the one asked for, so a cost file copied under another
    // unit's name is refused.
    return readWholeFile(unitCostPath(dir, unit), text) == 0 && parseCost(text, cost) &&
           cost.unit == unit;
}

int removeUnit(const std::string& dir, long long unit) {
    // Once the log is gone, a result that names it no longer counts, so an interruption here
    // leaves an unfinished unit that tidyDirectory can clear. Missing files are accepted, so a
    // second call completes the first.
    if (unlink(unitLogPath(dir, unit).c_str()) != 0 && errno != ENOENT) return errno;
    std::string gz = dir + "/" + unitLogName(unit, LogForm::Gzip);
    if (unlink(gz.c_str()) != 0 && errno != ENOENT) return errno;
    if (unlink(unitResultPath(dir, unit).c_str()) != 0 && errno != ENOENT) return errno;
    if (unlink(unitCostPath(dir, unit).c_str()) != 0 && errno != ENOENT) return errno;
    return 0;
}

int lockDirectory(const std::string& dir, bool wait, int& error) {
    // The directory itself is locked, so no lock file is left behind. O_CLOEXEC keeps programs
    // started by exec from inheriting the lock; a forked child shares it while it holds the
    // descriptor.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    int got;
    do {
        got = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (got != 0 && errno == EINTR);
    if (got != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    // The caller must keep this descriptor open for as long as it needs the lock.
    return fd;
}

int readUnitLogLines(const std::string& path, const std::function<bool(const RawLine&)>& take,
                     std::string& why) {
    std::FILE* file = openLogForReading(path, why);
    if (file == nullptr) return -1;
    std::unique_ptr<LogReader> reader(new LogReader());
    startReading(*reader, file, 0, 1, -1);
    RawLine line;
    int got;
    // Cleared so that a failure that sets no errno is reported as EIO below, not as some older
    // error.
    errno = 0;
    // When take returns false, got is still 1, so stopping early returns 0 like reaching the end.
    while ((got = readRawLine(*reader, line)) == 1 && take(line)) {
    }
    if (got < 0) why = "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    std::fclose(file);
    return got < 0 ? -1 : 0;
}

}  // namespace tarn
