// What morvex-sim writes: the state JSON, the tone log, WAV files and page pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tone_change.h"

namespace morvex {

struct Program;

// The clock as milliseconds with up to three decimals, trailing zeros dropped.
std::string formatMs(int64_t us);
std::string stateJson(const Program& program, int64_t clockUs);
std::string toneLogText(const std::vector<ToneChange>& log);
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate);
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace morvex
