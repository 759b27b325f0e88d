// SPDX-License-Identifier: GPL-2.0-or-later
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/read_file.h"

namespace morvex::bench {

// Reduces samples to named figures and moves those through a text file. The median sorts its own
// copy, so the caller's samples keep their order, and an empty set gives NaN. Saving and reading
// share a format of one key and one number per line, split at white space, so a key must contain
// none.
double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    // Ranks count from 1: of 200 values, p 99 gives rank 198, at index 197. The clamp below lifts
    // p 0 to rank 1.
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

void putSpread(Figures& figures, const std::string& key, const std::vector<double>& values) {
    figures[key] = median(values);
    if (values.empty()) return;
    figures[key + ".min"] = *std::min_element(values.begin(), values.end());
    figures[key + ".max"] = *std::max_element(values.begin(), values.end());
}

void putSpreads(Figures& figures, const Samples& samples) {
    for (const auto& [key, values] : samples) putSpread(figures, key, values);
}

Figures readFigures(const std::string& path) {
    Figures figures;
    std::istringstream in(testing::readFile(path));
    std::string key;
    double value;
    while (in >> key >> value) figures[key] = value;
    return figures;
}

void saveFigures(const Figures& figures, const std::string& path) {
    std::ofstream save(path);
    save.precision(12);
    for (const auto& [key, value] : figures) save << key << " " << value << "\n";
}

}  // namespace morvex::bench
