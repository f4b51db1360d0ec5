/*
 * Prints the shell commands that play a league as separate shards, rebuilding each command line
 * from the plan and the options. Words that could hold special characters pass through shellWord,
 * so that the shell hands them back unchanged.
 */
#include "tarnleague/control/shards.h"

#include <cstdio>

#include "base/text.h"

namespace tarn {

std::string shellWord(const std::string& word) {
    // An empty word must be quoted too, or it would vanish from the command.
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789_-+=/.,:@%") == std::string::npos)
        return word;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'.
    for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

Status tooManyShards(const LeaguePlan& plan) {
    return failure(UsageStatus, "this league has " + counted(unitCount(plan), "unit") +
                                    " of work: at most as many shards");
}

Status printShardCommands(const CommandLine& c, const LeaguePlan& plan) {
    if (c.planShards > unitCount(plan)) return tooManyShards(plan);
    for (long long k = 1; k <= c.planShards; k++) {
        std::string command = format("tarnleague --shard %lld/%lld", k, c.planShards);
        if (plan.choice == StateChoice::All)
            command += " --all";
        else
            command +=
                format(" --seed %llu --games %lld", (unsigned long long)plan.seed, plan.games);
        if (plan.gauntlet) command += " --gauntlet";
        // A negative count stands for all states, and zero leaves the option out.
        if (c.distanceStates != 0)
            command += c.distanceStates < 0 ? std::string(" --distance all")
                                            : format(" --distance %lld", c.distanceStates);
        for (const EngineDefinition& d : plan.engines)
            command += " --engine " + shellWord(formatDefinition(d));
        command += format(" -c%d --out ", plan.cards) + shellWord(c.out + format("/shard-%lld", k));
        for (const std::string& p : plan.players) command += " " + shellWord(p);
        std::printf("%s\n", command.c_str());
    }
    return done();
}

}  // namespace tarn
