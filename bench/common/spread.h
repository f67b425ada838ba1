// The median and spread of a benchmark's repeated figures.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The figure at fraction at (0: smallest, 0.5: median, 1: largest) of the
// sorted figures, interpolated between neighbours; 0 for none.
inline double Quantile(std::vector<double> figures, double at)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    const double i = at * double(figures.size() - 1);
    const std::size_t lo = std::size_t(i);
    const std::size_t hi = std::min(lo + 1, figures.size() - 1);
    return figures[lo] + (figures[hi] - figures[lo]) * (i - double(lo));
}

inline double Median(const std::vector<double>& figures) { return Quantile(figures, 0.5); }

} // namespace bench
