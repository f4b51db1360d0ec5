#include "solversupport.h"

#include <vector>

#include "players/solver.h"

namespace tarn {

Solution solve(const Rows& rows) {
    std::vector<const double*> pointers;
    for (const auto& r : rows) pointers.push_back(r.data());
    int na = (int)rows.size(), nb = (int)rows[0].size();
    Solution s{std::vector<double>((size_t)na, -1), std::vector<double>((size_t)nb, -1), 0};
    s.value = solveMatrixGame(na, nb, pointers.data(), s.row.data(), s.col.data());
    return s;
}

}  // namespace tarn
