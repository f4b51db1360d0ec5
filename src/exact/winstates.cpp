// The states of a deal played to win, grouped by hands and ties. A state's matrix game
// depends on its lead only through its children's values, and its children, for every lead,
// are the same hands and ties: so the states are found a level at a time, each hands-and-ties
// record with all the leads wanted of it, and then solved from the last turns up, each record
// looking up its children's records once for all its leads. Every state is solved from the
// same matrix as state by state, so its value is the same to the bit.
#include <algorithm>
#include <climits>
#include <limits>
#include <vector>

#include "exact/dealstate.h"
#include "exact/statetable.h"
#include "exact/zerosum.h"

namespace tarn {

namespace {

// A lead as a bit of a set of leads (-127 to 127: the stakes of a deal to win add up to
// DealWinMaxTotal at most).
constexpr int LeadBias = 128;
constexpr int LeadWords = 4;

// The value of a state wanted and not solved yet (a solved value is never a NaN).
constexpr double Pending = std::numeric_limits<double>::quiet_NaN();

inline bool pending(double v) {
    return v != v;
}

struct Bounds {
    int low, high;
};

Bounds boundsOf(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties);

// Makes the record of a state's hands and ties (cardsLeft above 1, the pattern in the smaller
// of its two views) with its bounds, worked out by backward induction over the hands and ties
// alone (low = max over rows of min over columns of gain + the child's low, high = min over
// columns of max over rows of gain + the child's high). Returns its slot.
std::size_t newRecord(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties,
                      std::uint64_t key) {
    const int stake = stakeOf(table, cardsLeft, ties);
    Lines rows, cols;
    linesOf(pattern, FirstOnly, &rows);
    linesOf(pattern, SecondOnly, &cols);
    // The children first, their records fetched, so that the misses in the cache overlap.
    std::uint64_t next[Suitsize * Suitsize];
    forEachPlay(pattern, rows, cols, [&](int i, int j, int a, int b, std::uint64_t p) {
        next[i * Suitsize + j] = p;
        if (cardsLeft > 2)
            prefetchSlot(table.win[cardsLeft - 1].slots,
                         handsKey(std::min(p, swapSides(p)), a == b ? ties + 1 : 0));
    });
    int rowLow[Suitsize], colHigh[Suitsize];
    for (int i = 0; i < rows.count; ++i) rowLow[i] = INT_MAX;
    for (int j = 0; j < cols.count; ++j) colHigh[j] = INT_MIN;
    for (int i = 0; i < rows.count; ++i)
        for (int j = 0; j < cols.count; ++j) {
            const int a = rows.position[i], b = cols.position[j];
            const int gain = turnGain(a, b, stake);
            const Bounds c =
                boundsOf(table, cardsLeft - 1, next[i * Suitsize + j], a == b ? ties + 1 : 0);
            rowLow[i] = std::min(rowLow[i], gain + c.low);
            colHigh[j] = std::max(colHigh[j], gain + c.high);
        }
    DealWinLevel& level = table.win[cardsLeft];
    makeRoom(level);
    const std::size_t slot = probe(level.slots, key);
    DealHands& r = level.slots[slot];
    r = DealHands();
    r.key = key;
    r.low = static_cast<std::int8_t>(*std::max_element(rowLow, rowLow + rows.count));
    r.high = static_cast<std::int8_t>(*std::min_element(colHigh, colHigh + cols.count));
    ++level.used;
    return slot;
}

// The slot of the record of hands and ties (cardsLeft above 1, the pattern in its smaller
// view), made now if there is none. A record made may move the level's others.
inline std::size_t recordOf(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties) {
    const std::uint64_t key = handsKey(pattern, ties);
    const DealWinLevel& level = table.win[cardsLeft];
    if (!level.slots.empty()) {
        const std::size_t slot = probe(level.slots, key);
        if (level.slots[slot].key == key) return slot;
    }
    return newRecord(table, cardsLeft, pattern, ties, key);
}

// The bounds of a state's hands and ties, the pattern in either view.
inline Bounds boundsOf(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties) {
    if (cardsLeft == 1) {
        const int gain = lastGain(pattern, stakeOf(table, 1, ties));
        return {gain, gain};
    }
    const std::uint64_t swapped = swapSides(pattern);
    const bool flip = swapped < pattern;
    const DealHands& r =
        table.win[cardsLeft].slots[recordOf(table, cardsLeft, flip ? swapped : pattern, ties)];
    return flip ? Bounds{-r.high, -r.low} : Bounds{r.low, r.high};
}

// A state that follows one pair of lines of a state to win, for every lead of the parent:
// its value for the parent's first side is known without the table (a lead the stakes left
// cannot undo, a draw between equal hands, the last turn, a lead its bounds decide) or kept
// in the child's record at the child's lead in the view it is kept in.
constexpr int NotLast = INT_MIN;

struct Child {
    std::uint64_t pattern;  // in the view it is kept in
    int ties;
    int gain;       // the parent's first side's gain in the turn
    int open;       // the stakes still to come from the child's turn on, its carry in
    int last;       // in the last turn: the kept view's gain in it; else NotLast
    int low, high;  // the record's bounds (unless in the last turn)
    bool swapped;   // kept in the other side's view
    bool mirrored;  // both views are the same
};

// The child of a state to win (cardsLeft cards each above 1, stake its turn's) after the first
// side plays its line at a and the second its line at b, p the pattern then. The bounds are
// left for the caller.
inline Child childOf(const DealTable& table, int cardsLeft, std::uint64_t p, int ties, int stake,
                     int a, int b) {
    const std::uint64_t swapped = swapSides(p);
    Child c;
    c.swapped = swapped < p;
    c.mirrored = swapped == p;
    c.pattern = c.swapped ? swapped : p;
    c.ties = a == b ? ties + 1 : 0;
    c.gain = turnGain(a, b, stake);
    const int turn = table.cards - cardsLeft + 1;
    c.open = table.carried[turn][c.ties] + table.stillToCome[turn];
    c.last = cardsLeft == 2 ? lastGain(c.pattern, stakeOf(table, 1, c.ties)) : NotLast;
    c.low = c.high = 0;
    return c;
}

// A child at one lead of its parent: its value known (kept false), or kept at lead with the
// sign that turns its value into the parent's first side's.
struct ChildState {
    bool kept;
    int lead;
    double flip;
    double value;
};

inline ChildState childState(const Child& c, int parentLead) {
    const int l = parentLead + c.gain;
    if (l > c.open || -l > c.open) return {false, 0, 1, double(sign(l))};
    if (c.mirrored && l == 0) return {false, 0, 1, 0};
    const bool flip = c.swapped || (c.mirrored && l < 0);
    const int lead = flip ? -l : l;
    const double f = flip ? -1 : 1;
    if (c.last != NotLast) return {false, 0, f, f * sign(lead + c.last)};
    if (lead + c.low > 0) return {false, 0, f, f};
    if (lead + c.high < 0) return {false, 0, f, -f};
    return {true, lead, f, 0};
}

// For a child neither in the last turn nor the same from both sides, the range of l = the
// parent's lead + gain over which its value is kept in its record: below it the child is lost
// (-1), above it won (+1), in either view (the bounds lie within the stakes still to come).
struct KeptRange {
    int from, to;
};

inline KeptRange keptRange(const Child& c) {
    const int from = c.swapped ? c.low : -c.high, to = c.swapped ? c.high : -c.low;
    return {std::max(from, -c.open), std::min(to, c.open)};
}

inline bool plainChild(const Child& c) {
    return c.last == NotLast && !c.mirrored;
}

// Walks a record's kept leads for the leads of a child asked in the order its parent's leads
// come (ascending): in the child's own view they go up, in the swapped view down, and each
// direction is walked once.
struct Cursor {
    int up, down;
};

inline Cursor cursorOf(const DealHands& r) {
    return {0, int(r.count) - 1};
}

// The entry of lead in the record (as an offset from its first), or -1.
inline int findLead(const DealWinLevel& level, const DealHands& r, int lead, bool down,
                    Cursor& at) {
    const std::int8_t* leads = level.leads.data() + r.first;
    if (down) {
        while (at.down >= 0 && leads[at.down] > lead) --at.down;
        return at.down >= 0 && leads[at.down] == lead ? at.down : -1;
    }
    while (at.up < r.count && leads[at.up] < lead) ++at.up;
    return at.up < r.count && leads[at.up] == lead ? at.up : -1;
}

// The leads wanted of one record while a level's states are gathered, and where its kept
// leads start (the record holds its entry in the list meanwhile).
struct Wanted {
    std::uint64_t key;
    std::uint32_t first;
    std::uint64_t bits[LeadWords];
};

inline void addLead(std::uint64_t* bits, int lead) {
    const int bit = lead + LeadBias;
    bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// The leads of a set moved by d (lead l becomes l + d); those that leave the range drop out.
inline void shiftLeads(const std::uint64_t* from, int d, std::uint64_t* to) {
    const int words = d >= 0 ? d / 64 : -((63 - d) / 64), bits = d - 64 * words;
    for (int w = 0; w < LeadWords; ++w) {
        const int source = w - words;
        std::uint64_t x = 0;
        if (source >= 0 && source < LeadWords) x = from[source] << bits;
        if (bits != 0 && source >= 1 && source <= LeadWords) x |= from[source - 1] >> (64 - bits);
        to[w] = x;
    }
}

// Keeps of a set the leads from low to high.
inline void keepLeads(int low, int high, std::uint64_t* leads) {
    const int a = low + LeadBias, b = high + LeadBias;
    for (int w = 0; w < LeadWords; ++w) {
        const int first = std::max(a, 64 * w) - 64 * w, last = std::min(b, 64 * w + 63) - 64 * w;
        leads[w] &=
            first > last ? 0 : (~std::uint64_t{0} >> (63 - last)) & (~std::uint64_t{0} << first);
    }
}

// Wants the set of leads of the record in slot.
inline void want(DealWinLevel& level, std::size_t slot, const std::uint64_t* leads,
                 std::vector<Wanted>& list) {
    if ((leads[0] | leads[1] | leads[2] | leads[3]) == 0) return;
    DealHands& r = level.slots[slot];
    if (r.wanted == 0) {
        list.push_back({r.key, r.first, {}});
        r.first = static_cast<std::uint32_t>(list.size() - 1);
        r.wanted = 1;
    }
    for (int w = 0; w < LeadWords; ++w) list[r.first].bits[w] |= leads[w];
}

// The leads of a set, ascending, to f.
template <typename F>
inline void forEachLead(const std::uint64_t* bits, F f) {
    for (int w = 0; w < LeadWords; ++w)
        for (std::uint64_t x = bits[w]; x != 0; x &= x - 1)
            f(w * 64 + __builtin_ctzll(x) - LeadBias);
}

inline int leadCount(const std::uint64_t* bits) {
    int n = 0;
    forEachLead(bits, [&](int) { ++n; });
    return n;
}

// Adds the wanted leads that a level's records do not keep yet, their values pending: a
// record's leads, old and new, are written anew at the end of the level's arrays. Returns the
// slots of the records with new leads.
std::vector<std::uint32_t> addWanted(DealWinLevel& level, const std::vector<Wanted>& list) {
    std::vector<std::uint32_t> added;
    for (const Wanted& w : list) {
        const std::size_t slot = probe(level.slots, w.key);
        DealHands& r = level.slots[slot];
        r.wanted = 0;
        r.first = w.first;
        std::uint64_t old[LeadWords] = {}, all[LeadWords], fresh[LeadWords];
        for (int e = 0; e < r.count; ++e) {
            const int bit = level.leads[r.first + e] + LeadBias;
            old[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
        bool any = false;
        for (int k = 0; k < LeadWords; ++k) {
            fresh[k] = w.bits[k] & ~old[k];
            all[k] = w.bits[k] | old[k];
            any = any || fresh[k] != 0;
        }
        if (!any) continue;
        const std::size_t first = level.leads.size();
        std::size_t from = r.first;
        forEachLead(all, [&](int lead) {
            const int bit = lead + LeadBias;
            const bool known = (old[bit / 64] >> (bit % 64)) & 1;
            const double v = known ? level.values[from++] : Pending;
            level.leads.push_back(static_cast<std::int8_t>(lead));
            level.values.push_back(v);
        });
        r.first = static_cast<std::uint32_t>(first);
        r.count = static_cast<std::uint8_t>(level.leads.size() - first);
        level.states += leadCount(fresh);
        added.push_back(static_cast<std::uint32_t>(slot));
    }
    return added;
}

// The children of one record, its lines and its new leads (their entries and leads).
struct Family {
    std::uint64_t pattern;
    int ties;
    std::uint32_t slot;  // the record's
    Lines rows, cols;
    Child child[Suitsize * Suitsize];
    const DealHands* record[Suitsize * Suitsize];  // each child's, once looked up
    int count = 0;                                 // new leads
    int entry[2 * DealWinMaxTotal + 1], lead[2 * DealWinMaxTotal + 1];
};

// Works out the family of the record in slot, and asks for its children's records to be
// brought into the cache.
void familyOf(const DealTable& table, int cardsLeft, std::uint32_t slot, Family* f) {
    const DealWinLevel& level = table.win[cardsLeft];
    const DealWinLevel& next = table.win[cardsLeft - 1];
    const DealHands& r = level.slots[slot];
    f->slot = slot;
    f->pattern = patternOfKey(r.key);
    f->ties = tiesOfKey(r.key);
    linesOf(f->pattern, FirstOnly, &f->rows);
    linesOf(f->pattern, SecondOnly, &f->cols);
    const int stake = stakeOf(table, cardsLeft, f->ties);
    forEachPlay(f->pattern, f->rows, f->cols, [&](int i, int j, int a, int b, std::uint64_t p) {
        Child& c = f->child[i * Suitsize + j];
        c = childOf(table, cardsLeft, p, f->ties, stake, a, b);
        if (c.last == NotLast) prefetchSlot(next.slots, handsKey(c.pattern, c.ties));
    });
    f->count = 0;
    for (int e = 0; e < r.count; ++e)
        if (pending(level.values[r.first + e])) {
            f->entry[f->count] = e;
            f->lead[f->count++] = level.leads[r.first + e];
        }
}

// Wants of the level below every child state of the new leads of the given records. The
// next record's children are fetched while one record's are wanted.
void wantChildren(DealTable& table, int cardsLeft, const std::vector<std::uint32_t>& added,
                  std::vector<Wanted>& below) {
    DealWinLevel& next = table.win[cardsLeft - 1];
    Family families[2];
    if (!added.empty()) familyOf(table, cardsLeft, added[0], &families[0]);
    for (std::size_t n = 0; n < added.size(); ++n) {
        Family& f = families[n % 2];
        if (n + 1 < added.size()) familyOf(table, cardsLeft, added[n + 1], &families[(n + 1) % 2]);
        // Every child's record first (made if new), and the entry of each one already wanted
        // fetched; a record made may move the others.
        std::size_t slots[Suitsize * Suitsize];
        const std::size_t size = next.slots.size();
        for (int i = 0; i < f.rows.count; ++i)
            for (int j = 0; j < f.cols.count; ++j) {
                const Child& c = f.child[i * Suitsize + j];
                if (c.last != NotLast) continue;
                const std::size_t s = recordOf(table, cardsLeft - 1, c.pattern, c.ties);
                slots[i * Suitsize + j] = s;
                if (next.slots[s].wanted) __builtin_prefetch(&below[next.slots[s].first]);
            }
        const bool moved = next.slots.size() != size;
        std::uint64_t parent[LeadWords] = {}, negated[LeadWords] = {};
        for (int k = 0; k < f.count; ++k) {
            addLead(parent, f.lead[k]);
            addLead(negated, -f.lead[k]);
        }
        for (int i = 0; i < f.rows.count; ++i)
            for (int j = 0; j < f.cols.count; ++j) {
                Child& c = f.child[i * Suitsize + j];
                if (c.last != NotLast) continue;
                const std::size_t s = moved ? probe(next.slots, handsKey(c.pattern, c.ties))
                                            : slots[i * Suitsize + j];
                c.low = next.slots[s].low;
                c.high = next.slots[s].high;
                std::uint64_t leads[LeadWords] = {};
                if (!c.mirrored) {
                    // The parent's leads moved by the gain, or the other side's view of them.
                    const KeptRange kept = keptRange(c);
                    if (c.swapped) {
                        shiftLeads(negated, -c.gain, leads);
                        keepLeads(-kept.to, -kept.from, leads);
                    } else {
                        shiftLeads(parent, c.gain, leads);
                        keepLeads(kept.from, kept.to, leads);
                    }
                } else {
                    for (int k = 0; k < f.count; ++k) {
                        const ChildState cs = childState(c, f.lead[k]);
                        if (cs.kept) addLead(leads, cs.lead);
                    }
                }
                want(next, s, leads, below);
            }
    }
}

constexpr int ValuesALine = 64 / sizeof(double);

// Looks up the records of a family's children (all made already) and asks for their leads
// and values to be brought into the cache.
void findChildren(const DealWinLevel& next, Family* f) {
    for (int i = 0; i < f->rows.count; ++i)
        for (int j = 0; j < f->cols.count; ++j) {
            Child& c = f->child[i * Suitsize + j];
            if (c.last != NotLast) continue;
            const DealHands* r = &next.slots[probe(next.slots, handsKey(c.pattern, c.ties))];
            f->record[i * Suitsize + j] = r;
            c.low = r->low;
            c.high = r->high;
            if (r->count == 0) continue;
            __builtin_prefetch(&next.leads[r->first]);
            for (int e = 0; e < r->count; e += ValuesALine)
                __builtin_prefetch(&next.values[r->first + e]);
            __builtin_prefetch(&next.values[r->first + r->count - 1]);
        }
}

// Fills the matrices of one child, entry k of the family's new lead k at out[k * Cells]: a
// plain child (plainChild) lost below its kept range and won above it.
void fillPlainChild(const DealWinLevel& next, const Family& f, const Child& c,
                    const DealHands& child, double* out, bool* missing) {
    constexpr int Cells = Suitsize * Suitsize;
    const KeptRange kept = keptRange(c);
    const int from = kept.from - c.gain, to = kept.to - c.gain;
    const std::int8_t* leads = next.leads.data() + child.first;
    const double* values = next.values.data() + child.first;
    int k = 0;
    for (; k < f.count && f.lead[k] < from; ++k) out[k * Cells] = -1;
    if (child.count == 0) {
        for (; k < f.count && f.lead[k] <= to; ++k) {
            *missing = true;
            out[k * Cells] = 0;
        }
    } else if (c.swapped) {
        for (int e = child.count - 1; k < f.count && f.lead[k] <= to; ++k) {
            const int lead = -(f.lead[k] + c.gain);
            while (e > 0 && leads[e] > lead) --e;
            if (leads[e] != lead) *missing = true;
            out[k * Cells] = -1 * values[e];
        }
    } else {
        for (int e = 0; k < f.count && f.lead[k] <= to; ++k) {
            const int lead = f.lead[k] + c.gain;
            while (e < child.count - 1 && leads[e] < lead) ++e;
            if (leads[e] != lead) *missing = true;
            out[k * Cells] = values[e];
        }
    }
    for (; k < f.count; ++k) out[k * Cells] = 1;
}

// Fills the matrices of a family's new leads (stride Cells), child by child for all its leads.
void fillFamily(DealTable& table, const DealWinLevel& next, const Family& f, double* matrices) {
    constexpr int Cells = Suitsize * Suitsize;
    bool missing = false;  // a child state not kept: cannot happen
    for (int i = 0; i < f.rows.count; ++i)
        for (int j = 0; j < f.cols.count; ++j) {
            const Child& c = f.child[i * Suitsize + j];
            double* out = matrices + i * Suitsize + j;
            if (plainChild(c)) {
                fillPlainChild(next, f, c, *f.record[i * Suitsize + j], out, &missing);
                continue;
            }
            const DealHands* child = c.last == NotLast ? f.record[i * Suitsize + j] : nullptr;
            Cursor at = child != nullptr ? cursorOf(*child) : Cursor{0, -1};
            for (int k = 0; k < f.count; ++k) {
                const ChildState cs = childState(c, f.lead[k]);
                double v = cs.value;
                if (cs.kept) {
                    const int e = findLead(next, *child, cs.lead, cs.flip < 0, at);
                    missing = missing || e < 0;
                    v = e < 0 ? 0 : cs.flip * next.values[child->first + e];
                }
                out[k * Cells] = v;
            }
        }
    if (missing) table.failed = true;
}

// Solves the new leads of the given records, their children solved already. The records go
// through three stages at once: one's children are worked out and their records fetched, the
// one before has its children's records read and their values fetched, and the one before
// that its matrices filled and solved.
void solveAdded(DealTable& table, int cardsLeft, const std::vector<std::uint32_t>& added) {
    DealWinLevel& level = table.win[cardsLeft];
    const DealWinLevel& next = table.win[cardsLeft - 1];
    constexpr int Cells = Suitsize * Suitsize, Stages = 3;
    std::vector<double> matrices;
    Family families[Stages];
    const std::size_t n = added.size();
    for (std::size_t at = 0; at < n + Stages - 1; ++at) {
        if (at < n) familyOf(table, cardsLeft, added[at], &families[at % Stages]);
        if (at >= 1 && at - 1 < n) findChildren(next, &families[(at - 1) % Stages]);
        if (at < Stages - 1 || at - (Stages - 1) >= n) continue;
        const Family& f = families[(at - (Stages - 1)) % Stages];
        if (matrices.size() < std::size_t(f.count) * Cells) matrices.resize(f.count * Cells);
        fillFamily(table, next, f, matrices.data());
        const DealHands& r = level.slots[f.slot];
        for (int k = 0; k < f.count; ++k) {
            double rowMix[Suitsize], colMix[Suitsize], value = 0;
            ++table.solves;
            if (solveZeroSumGame(f.rows.count, f.cols.count, &matrices[k * Cells], Suitsize, rowMix,
                                 colMix, &value) != ZeroSumStatus::Solved)
                table.failed = true;
            level.values[r.first + f.entry[k]] = value;
        }
    }
}

// Keeps the states wanted of a level and every state that follows them: gathered a level at
// a time down to the last turns but one, then solved from there up.
void keepWanted(DealTable& table, int cardsLeft, std::vector<Wanted> wanted) {
    std::vector<std::uint32_t> added[Suitsize + 1];
    for (int k = cardsLeft; k >= 2; --k) {
        added[k] = addWanted(table.win[k], wanted);
        std::vector<Wanted> below;
        if (k > 2) wantChildren(table, k, added[k], below);
        wanted = std::move(below);
    }
    for (int k = 2; k <= cardsLeft; ++k) solveAdded(table, k, added[k]);
}

}  // namespace

void fillWinMatrix(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties, int lead,
                   const Lines& rows, const Lines& cols, double* matrix) {
    const int stake = stakeOf(table, cardsLeft, ties);
    Child children[Suitsize * Suitsize];
    std::size_t slots[Suitsize * Suitsize];
    forEachPlay(pattern, rows, cols, [&](int i, int j, int a, int b, std::uint64_t p) {
        Child& c = children[i * Suitsize + j];
        c = childOf(table, cardsLeft, p, ties, stake, a, b);
        if (c.last == NotLast) recordOf(table, cardsLeft - 1, c.pattern, c.ties);
    });
    // Every child's record is made: none moves now.
    DealWinLevel& next = table.win[cardsLeft - 1];
    for (int i = 0; i < rows.count; ++i)
        for (int j = 0; j < cols.count; ++j) {
            Child& c = children[i * Suitsize + j];
            if (c.last != NotLast) continue;
            const std::size_t s = probe(next.slots, handsKey(c.pattern, c.ties));
            slots[i * Suitsize + j] = s;
            c.low = next.slots[s].low;
            c.high = next.slots[s].high;
        }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<Wanted> wanted;
        for (int i = 0; i < rows.count; ++i)
            for (int j = 0; j < cols.count; ++j) {
                const Child& c = children[i * Suitsize + j];
                const ChildState cs = childState(c, lead);
                double v = cs.value;
                if (cs.kept) {
                    const DealHands& r = next.slots[slots[i * Suitsize + j]];
                    Cursor at = cursorOf(r);
                    const int e = r.wanted ? -1 : findLead(next, r, cs.lead, false, at);
                    if (e < 0) {
                        std::uint64_t leads[LeadWords] = {};
                        addLead(leads, cs.lead);
                        want(next, slots[i * Suitsize + j], leads, wanted);
                        v = 0;
                    } else {
                        v = cs.flip * next.values[r.first + e];
                    }
                }
                matrix[i * Suitsize + j] = v;
            }
        if (wanted.empty()) return;
        keepWanted(table, cardsLeft - 1, std::move(wanted));
        if (attempt == 1) table.failed = true;  // kept and still not found: cannot happen
    }
}

}  // namespace tarn
