// SPDX-License-Identifier: GPL-2.0-or-later
// What morvex-sim writes: the state JSON, the tone log, WAV files and page pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/shared/sim_script.h"
#include "hosts/headless/tone_history.h"

namespace morvex {

struct Program;

std::string stateJson(const Program& program, int64_t clockUs);
// The tone log: a line "MS.UUU HZ" for every change since the start.
bool writeToneLog(const std::string& path, const ToneHistory& tones);
// The tones from time 0 to endUs as a mono 16-bit WAV file at kToneSampleRate. Both files are
// written as they are made, so hours of a run need no more memory than a second of it.
bool writeToneWav(const std::string& path, const ToneHistory& tones, int64_t endUs);
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace morvex
