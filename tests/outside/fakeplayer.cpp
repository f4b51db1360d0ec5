// A player program for the tests of outside players: it speaks the player protocol and plays
// tarn's random rule, or misbehaves in one way the host must handle.
//
//     fakeplayer MODE[@TURN] [RECORD]
//
// Faults of a game (hang, exit, illegal, garbage, nottext, long, flood, error) happen at turn
// TURN (default 1) of every game whose seed is odd; a start fault (silent, version2,
// starterror, quit) at the start. Modes that play well: random (draws 1 sent ahead), asks
// (no numbers ahead: asks for one with draw each turn), ahead3 (three sent ahead, one used),
// seed (feature seed: plays by its own rule of the seed), nomix (random without feature mix),
// values (random, its mix declared without feature interleaving), unreplayable (random
// without feature stateless),
// stderr (writes 3 MiB to standard error first), child (starts a sleeping child in its group
// and records its pid). With RECORD, every line received is appended to that file, and the
// start writes the descriptors the program holds and its working directory there.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::FILE* record = nullptr;

void say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == at) {
            if (!part.empty() || at == ',') parts.push_back(part);
            part.clear();
        } else if (c != '\n') {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

void recordStart(int argc, char** argv) {
    if (record == nullptr) return;
    std::fputs("fds", record);
    if (DIR* d = opendir("/proc/self/fd")) {
        std::vector<int> fds;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') fds.push_back(std::atoi(e->d_name));
        int own = dirfd(d);
        for (int fd : fds)
            if (fd != own && fd != fileno(record)) std::fprintf(record, " %d", fd);
        closedir(d);
    }
    char cwd[4096];
    std::fprintf(record, "\ncwd %s\nargs", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 0; i < argc; i++) std::fprintf(record, " %s", argv[i]);
    std::fputs("\n", record);
    std::fflush(record);
}

// Misbehaves as the mode says; returns only for modes that go on to answer.
void misbehave(const std::string& mode) {
    if (mode == "hang") {
        for (;;) pause();
    }
    if (mode == "exit") std::exit(0);
    if (mode == "illegal") say("play 99\n");
    if (mode == "garbage") say("play x\n");
    if (mode == "nottext") say("info \001\n");
    if (mode == "long") say(std::string(2000, 'a') + "\n");
    if (mode == "flood")
        for (int i = 0; i < 1000; i++) say("info flooding\n");
    if (mode == "error") say("error cannot go on\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "random";
    int faultTurn = 1;
    size_t at = mode.find('@');
    if (at != std::string::npos) {
        faultTurn = std::atoi(mode.c_str() + at + 1);
        mode.resize(at);
    }
    if (argc > 2) record = std::fopen(argv[2], "a");
    recordStart(argc, argv);
    if (mode == "stderr") {
        std::string chunk(1 << 16, 'e');
        for (int i = 0; i < 48; i++) fwrite(chunk.data(), 1, chunk.size(), stderr);
    }
    if (mode == "child") {
        pid_t child = fork();
        if (child == 0) {
            execlp("sleep", "sleep", "1000", (char*)nullptr);
            _exit(1);
        }
        if (record != nullptr) std::fprintf(record, "child %d\n", (int)child);
        if (record != nullptr) std::fflush(record);
    }
    bool oddGame = false;
    int turn = 0;
    long long seed = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        if (record != nullptr) {
            std::fputs(buffer, record);
            std::fflush(record);
        }
        std::vector<std::string> w = split(buffer, ' ');
        if (w.empty()) continue;
        if (w[0] == "quit") return 0;
        if (w[0] == "hello") {
            if (mode == "silent") continue;
            if (mode == "quit") return 0;
            std::string features = "id name fake " + mode + "\n";
            if (mode != "unreplayable") features += "feature stateless\n";
            if (mode == "asks")
                features += "feature draws 0\n";
            else if (mode == "ahead3")
                features += "feature draws 3\n";
            else if (mode == "seed")
                features += "feature seed\n";
            else
                features += "feature draws 1\n";
            if (mode != "nomix") features += "feature mix\n";
            if (mode != "nomix" && mode != "values") features += "feature interleaving\n";
            say(features + (mode == "version2" ? "hello 2\n" : "hello 1\n"));
        } else if (w[0] == "isready") {
            say(mode == "starterror" ? "error no such table\n" : "readyok\n");
        } else if (w[0] == "game" && w.size() >= 4) {
            seed = std::atoll(w[3].c_str());
            oddGame = seed % 2 == 1;
            turn = 0;
        } else if (w[0] == "turn" && w.size() >= 7) {
            turn++;
            if (oddGame && turn == faultTurn) misbehave(mode);
            std::vector<std::string> hand = split(w[1], ',');
            long long draw = 0;
            if (mode == "asks") {
                say("draw 1\n");
                if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return 1;
                draw = std::atoll(buffer + 6);
            } else if (mode == "seed") {
                draw = (seed * 7919 + turn * 104729) % 134456;
            } else {
                draw = std::atoll(w[7].c_str());
            }
            size_t i = (size_t)(draw / 134456.0 * (double)hand.size());
            say("play " + hand[i] + (mode == "ahead3" ? " 1\n" : "\n"));
        } else if (w[0] == "mix" && w.size() >= 2) {
            std::string weights = "weights";
            for (size_t i = 0; i < split(w[1], ',').size(); i++) weights += " 1";
            say(weights + "\n");
        }
    }
    return 0;
}
