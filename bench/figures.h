// SPDX-License-Identifier: GPL-2.0-or-later
// The figures of a run: named values, the samples they are the medians of, and their file of
// "key value" lines. A figure is never a best run: its median goes with its least and greatest.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace morvex::bench {

using Figures = std::map<std::string, double>;
// The samples of each figure, by the figure's name, as a part of the benchmark takes them.
using Samples = std::map<std::string, std::vector<double>>;

// VmHWM counts kB of 1024 bytes; the figures are in MB of 10^6 bytes.
constexpr double kKbToMb = 1024.0 / 1e6;

double median(std::vector<double> v);
// Nearest rank; p from 0 to 100.
double percentile(std::vector<double> v, double p);
// The median of the values under key, their least under key.min and their greatest under
// key.max.
void putSpread(Figures& figures, const std::string& key, const std::vector<double>& values);
// putSpread for each figure of the samples.
void putSpreads(Figures& figures, const Samples& samples);

Figures readFigures(const std::string& path);
void saveFigures(const Figures& figures, const std::string& path);

}  // namespace morvex::bench
