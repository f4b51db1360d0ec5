#include "tarnleague/tarnleague.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "base/processes.h"
#include "players/registry.h"
#include "tarnleague/control/checking.h"
#include "tarnleague/control/cmdline.h"
#include "tarnleague/control/directories.h"
#include "tarnleague/control/playing.h"
#include "tarnleague/control/reporting.h"
#include "tarnleague/control/status.h"
#include "tarnleague/plan/compress.h"

namespace tarn {

// Prints a status's message; returns its exit status.
static int finish(const Status& s) {
    size_t at = 0;
    while (at < s.message.size()) {
        size_t end = s.message.find('\n', at);
        if (end == std::string::npos) end = s.message.size();
        std::fprintf(stderr, "tarnleague: %s\n", s.message.substr(at, end - at).c_str());
        at = end + 1;
    }
    if (s.players) std::fputs(leagueStrategyListing().c_str(), stderr);
    if (s.usage) std::fputs(usageText(), stderr);
    return s.exit;
}

// Done once standard output took what was written to it; else status 1 with a message.
static Status written(const char* what) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return done();
    return failure(1, std::string("cannot write ") + what);
}

// What the command line asks for.
static Status control(int argc, char** argv) {
    CommandLine c;
    std::string message = readCommandLine(argc, argv, processorCount(), c);
    if (!message.empty()) return usageError(message);
    if (c.logs == LogForm::Gzip && !gzipAvailable())
        return failure(UsageStatus, "--logs gzip: this build of tarnleague has no zlib");
    Status targets = refuseLeagueTargets(c);
    if (!targets.ok()) return targets;
    switch (c.action) {
        case Action::Help:
            std::fputs(helpText().c_str(), stdout);
            return written("the help");
        case Action::Version:
            std::printf("tarnleague (%s)\n", versionBanner());
            return written("the version");
        case Action::Report:
            return reportDirectories(c);
        case Action::Resume:
            return resumeDirectory(c);
        case Action::Check:
            return checkDirectories(c);
        default:
            return runLeague(c);
    }
}

int tarnleagueMain(int argc, char** argv) {
    // With TZ unset, the C library looks at the default zone file again at every local time
    // it makes, two per game here; naming that same file keeps the zone and saves the calls.
    if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
    return finish(control(argc, argv));
}

}  // namespace tarn
