/*
 * Fills, at load time, the tables that quickAtan2 reads: for each point i/64, atan there and six
 * Taylor coefficients worked in long double, plus the octant offsets and signs.
 */
#include "squaring/quickAtan2.h"

#include <numbers>

namespace squaring::quick
{
namespace
{
using Table = std::array<std::array<double, 7>, kSteps + 1>;

Table taylorTable()
{
    Table table{};
    for (int i = 0; i <= kSteps; ++i)
    {
        const long double at = static_cast<long double>(i) / kSteps;
        const long double s = 1.0L + at * at;
        // The series of atan'(at + h) = 1 / (s + 2 at h + h^2), term by term.
        long double b[6];
        b[0] = 1.0L / s;
        b[1] = -2.0L * at * b[0] / s;
        for (int j = 2; j < 6; ++j)
        {
            b[j] = -(2.0L * at * b[j - 1] + b[j - 2]) / s;
        }
        table[i][0] = static_cast<double>(std::atan(at));
        for (int k = 1; k <= 6; ++k)
        {
            // Integrating b[k-1] h^(k-1) gives the h^k coefficient. At i = 0 this yields 1, 0,
            // -1/3, 0, 1/5, 0, the series of atan h.
            table[i][k] = static_cast<double>(b[k - 1] / k);
        }
    }
    return table;
}
} // namespace

const Table kAtanTaylor = taylorTable();
const double kOctantBase[4] = {0.0, std::numbers::pi / 2.0, std::numbers::pi, std::numbers::pi / 2.0};
const double kOctantSign[4] = {1.0, -1.0, -1.0, 1.0};
} // namespace squaring::quick
