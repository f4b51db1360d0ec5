/*
 * Words what is wrong with a unit's files and settles what happens to such units before a league
 * is reported or played on.
 */
#include "tarnleague/control/troubles.h"

#include <cstdio>

#include "tarnleague/plan/logcheck.h"

namespace tarn {

std::string troubleText(const TroubledUnit& t) {
    switch (t.trouble) {
        case UnitTrouble::Damaged:
            return t.file + ": is damaged";
        case UnitTrouble::Foreign:
            return t.file + ": is a unit of another league, or another unit of this one";
        case UnitTrouble::LogDisagrees:
            return t.file + ": " + logCheckText(LogCheck::OtherLength);
        case UnitTrouble::ChecksumDisagrees:
            return t.file + ": " + logCheckText(LogCheck::OtherChecksum);
        case UnitTrouble::FoundWrong:
            return t.file + ": --check found it wrong";
    }
    // Reached only by a trouble that no case names; the file is then given without a reason.
    return t.file;
}

Status takeUpTroubles(const std::string& dir, const Finished& finished, bool playOn) {
    // Foreign units are looked for in a pass of their own, before the loop that removes: a foreign
    // unit found late in the list must still leave every file in place.
    for (const TroubledUnit& t : finished.troubled)
        if (t.trouble == UnitTrouble::Foreign)
            return failure(1, troubleText(t) + ": it does not belong in " + dir);
    for (const TroubledUnit& t : finished.troubled) {
        std::fprintf(stderr, "tarnleague: %s; the unit is %s\n", troubleText(t).c_str(),
                     playOn ? "played again" : "left out");
        if (playOn) removeUnit(dir, t.unit);
    }
    // The units --check found wrong are gone, to be played again: nothing is left to list.
    if (playOn) keepDamagedUnits(dir, {});
    return done();
}

}  // namespace tarn
