#include "tarnstat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const char* const usage = "usage: tarnstat [-v] [--verify] [--csv | --json] [LOG ...]\n";

// Reads the command line; returns -1 to go on, else the exit status (after help or an error).
static int readArguments(int argc, char** argv, StatOptions& options,
                         std::vector<std::string>& logs) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        if (optionsEnd || word.size() < 2 || word[0] != '-') {
            logs.push_back(word);
        } else if (word == "--") {
            optionsEnd = true;
        } else if (word == "-v") {
            options.verbose = true;
        } else if (word == "--verify") {
            options.verify = true;
        } else if (word == "--csv") {
            options.form = ReportForm::Csv;
        } else if (word == "--json") {
            options.form = ReportForm::Json;
        } else if (word == "-h" || word == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tarnstat: unknown option %s\n%s", word.c_str(), usage);
            return 2;
        }
    }
    if (logs.empty()) logs.push_back("tarn.log");
    return -1;
}

// Opens a log to be read twice; null, with a message, when it cannot be read. Never waits:
// a FIFO or device is refused at once.
static std::FILE* openLogFile(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::fprintf(stderr, "tarnstat: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "tarnstat: cannot read %s: not a regular file\n", name.c_str());
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");  // O_NONBLOCK means nothing for a regular file
    if (file == nullptr) {
        std::fprintf(stderr, "tarnstat: cannot read %s: no stream for it: %s\n", name.c_str(),
                     std::strerror(errno));
        close(fd);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);  // the reader buffers itself
    return file;
}

int tarnstatMain(int argc, char** argv) {
    StatOptions options;
    std::vector<std::string> logs;
    int status = readArguments(argc, argv, options, logs);
    if (status >= 0) return status;
    StatTotals totals;
    startReport(options, stdout);
    for (size_t i = 0; i < logs.size(); i++) {
        if (i > 0 && options.form == ReportForm::Text) std::fputs("\n", stdout);
        std::FILE* file = openLogFile(logs[i]);
        if (file == nullptr) {
            totals.status = 2;
            continue;
        }
        reportLog(file, logs[i].c_str(), options, totals, stdout, stderr);
        std::fclose(file);
    }
    finishReport(totals, options, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("tarnstat: cannot write the report\n", stderr);
        return 2;
    }
    return totals.status;
}
