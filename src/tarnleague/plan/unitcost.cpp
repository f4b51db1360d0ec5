/*
 * Turns a unit's move counts and times into a fixed text and back, and names the file they belong
 * in. The writer and the reader spell the same layout separately, so a change to one must be made
 * in the other.
 */
#include "tarnleague/plan/unitcost.h"

#include <cstdio>

#include "base/text.h"

namespace tarn {

std::string unitCostPath(const std::string& dir, long long unit) {
    return dir + format("/u%06lld.cost", unit);
}

std::string formatCost(const UnitCost& c) {
    return format(
        "tarnleague cost 1\nunit %lld\npair %d %d\nfirst %lld %.9f %.9f\n"
        "second %lld %.9f %.9f\n",
        c.unit, c.first, c.second, c.sides[0].moves, c.sides[0].wall, c.sides[0].cpu,
        c.sides[1].moves, c.sides[1].wall, c.sides[1].cpu);
}

bool parseCost(const std::string& text, UnitCost& c) {
    c = UnitCost();
    int chars = 0;
    int got =
        std::sscanf(text.c_str(),
                    "tarnleague cost 1\nunit %lld\npair %d %d\nfirst %lld %lf %lf\n"
                    "second %lld %lf %lf\n%n",
                    &c.unit, &c.first, &c.second, &c.sides[0].moves, &c.sides[0].wall,
                    &c.sides[0].cpu, &c.sides[1].moves, &c.sides[1].wall, &c.sides[1].cpu, &chars);
    // The count taken by %n is not among the 9 conversions; comparing it with the size rejects
    // anything but white space after the last number.
    if (got != 9 || (size_t)chars != text.size()) return false;
    // The negated comparisons also reject NaN, which %lf can read.
    for (const SideCost& s : c.sides)
        if (s.moves < 0 || !(s.wall >= 0) || !(s.cpu >= 0)) return false;
    return true;
}

}  // namespace tarn
