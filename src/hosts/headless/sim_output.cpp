// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/sim_output.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>

#include "app/program.h"
#include "platform/tone_synth.h"

namespace morvex {

namespace {

// Writes out the results of a simulated run: the program's state as JSON text, and its tone
// changes as a text log or as rendered sound. stateJson only builds a string, which writeTextFile
// can put in a file. The writers return false at once if the file cannot be opened; after a later
// failure they still close it, so a false result can leave a partial file behind. For a WAV file
// the length is worked out from the end time and goes into the header first, then WavWriter
// renders up to each tone change in turn and on to the end.
template <typename Array>
std::string numberArray(const Array& values, size_t from, size_t to) {
    std::string s = "[";
    // The range leaves out `to`: values 7, 8, 9 with from 1 and to 3 give [8,9], and an empty
    // range gives [].
    for (size_t i = from; i < to; ++i) {
        if (i > from) s += ",";
        s += std::to_string(static_cast<int>(values[i]));
    }
    return s + "]";
}

// Text put together by <<, as a stream would, without the C++ streams: the window's program
// links this file for its replays, and the streams' locale machinery would cost it memory.
class Text {
  public:
    Text& operator<<(const char* text) {
        text_ += text;
        return *this;
    }
    Text& operator<<(const std::string& text) {
        text_ += text;
        return *this;
    }
    // Only integral types match, so a floating-point value does not compile. A character type
    // comes out as its number and a bool as 0 or 1.
    template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
    Text& operator<<(Integer value) {
        text_ += std::to_string(static_cast<long long>(value));
        return *this;
    }
    const std::string& str() const { return text_; }

  private:
    std::string text_;
};

}  // namespace

std::string stateJson(const Program& p, int64_t clockUs) {
    Text o;
    const GameSettings& s = p.gameSettings;
    const KeyBindings& k = p.keyBindings;
    const GameState& g = p.gameState;
    const FallingPiece& f = p.fallingPiece;
    o << "{\n";
    o << "  \"clockMs\": " << formatMs(clockUs) << ",\n";
    o << "  \"activePage\": " << p.screen.activePage() << ",\n";
    o << "  \"visualPage\": " << p.screen.visualPage() << ",\n";
    // soundOn is spelled out as a word because Text would print a bool as 0 or 1, which is no JSON
    // boolean.
    o << "  \"gameSettings\": {\"showNext\": " << s.showNext << ", \"boardShape\": " << s.boardShape
      << ", \"startLevel\": " << s.startLevel << ", \"startHeight\": " << s.startHeight
      << ", \"blockSet\": " << s.blockSet << ", \"effectsSpeed\": " << s.effectsSpeed
      << ", \"amoeba\": " << s.amoeba << ", \"appearingBlocks\": " << s.appearingBlocks
      << ", \"soundOn\": " << (s.soundOn ? "true" : "false") << "},\n";
    o << "  \"keyBindings\": {\"moveLeft\": " << int{k.moveLeft}
      << ", \"moveRight\": " << int{k.moveRight} << ", \"rotate\": " << int{k.rotate}
      << ", \"drop\": " << int{k.drop} << ", \"speedDown\": " << int{k.speedDown} << "},\n";
    // The statistics start at index 1, so the first number in the JSON array is element 1 and
    // element 0 is left out.
    o << "  \"gameState\": {\"score\": " << g.score << ", \"lines\": " << g.lines
      << ", \"level\": " << g.level << ", \"fallDelay\": " << g.fallDelay
      << ", \"nextPiece\": " << g.nextPiece
      << ", \"statistics\": " << numberArray(g.statistics, 1, g.statistics.size()) << "},\n";
    o << "  \"lastKey\": " << int{p.lastKey} << ",\n";
    o << "  \"cellGeometry\": {\"cellWidth\": " << p.cellGeometry.cellWidth
      << ", \"cellHeight\": " << p.cellGeometry.cellHeight << "},\n";
    o << "  \"statisticsTop\": " << p.statisticsTop << ",\n";
    o << "  \"fallingPiece\": {\"number\": " << f.number << ", \"originX\": " << f.originX
      << ", \"originY\": " << f.originY << ", \"boxSize\": " << f.boxSize
      << ", \"xExtent\": " << f.xExtent << ", \"yExtent\": " << f.yExtent
      << ", \"fillColour\": " << f.fillColour << ", \"matrix\": [";
    // The outer array follows the first index, so matrix[x][n] in the JSON is f.matrix[x][n].
    for (int x = 0; x < 4; ++x) o << (x ? "," : "") << numberArray(f.matrix[x], 0, 4);
    o << "]},\n";
    o << "  \"amoebaState\": {\"counter\": " << p.amoebaState.counter
      << ", \"cellX\": " << p.amoebaState.cellX << ", \"cellY\": " << p.amoebaState.cellY << "},\n";
    o << "  \"highScoreTable\": [";
    for (size_t i = 0; i < p.highScoreTable.entries.size(); ++i) {
        const HighScoreEntry& e = p.highScoreTable.entries[i];
        // The separator goes before the entry, so no comma trails the last one. The name is
        // written as numbers, so that no quote or control character in it needs escaping.
        o << (i ? ",\n" : "\n") << "    {\"name\": " << numberArray(e.name, 0, e.name.size())
          << ", \"score\": " << e.score << ", \"lines\": " << e.lines << "}";
    }
    o << "\n  ]\n}\n";
    return o.str();
}

bool writeTextFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first, so that the file is closed even after a short write. It also flushes
    // what is still buffered, and so can fail by itself.
    return std::fclose(file) == 0 && ok;
}

bool writeToneLog(const std::string& path, const ToneHistory& tones) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    tones.forEach([&](const ToneChange& t) {
        // The print stands left of `ok`, so later lines are still tried after a failure, while ok
        // stays false. A change at 1234567 us is logged as 1234.567.
        ok = std::fprintf(file, "%lld.%03lld %d\n", static_cast<long long>(t.atUs / 1000),
                          static_cast<long long>(t.atUs % 1000), t.hz) > 0 &&
             ok;
    });
    return std::fclose(file) == 0 && ok;
}

namespace {

// Low byte first, as WAV files need, whatever the machine's own order: 0x1234 becomes 0x34, 0x12.
void put16(std::string& data, uint16_t v) {
    data += static_cast<char>(v & 0xFF);
    data += static_cast<char>(v >> 8);
}

void put32(std::string& data, uint32_t v) {
    for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Renders the synthesiser on to sample `until`, writing the samples as they come.
class WavWriter {
  public:
    explicit WavWriter(FILE* file) : file_(file) {}

    void renderTo(int64_t until) {
        // With 10000 samples to go, the chunks are 4800, 4800 and 400. A target at or behind the
        // present position renders nothing.
        while (synth_.position() < until) {
            const auto count =
                static_cast<size_t>(std::min<int64_t>(until - synth_.position(), kChunkSamples));
            synth_.render(samples_.data(), count);
            bytes_.clear();
            // The cast keeps the bits of a negative sample: -2 becomes 0xFFFE, written as FE FF.
            for (size_t i = 0; i < count; ++i) put16(bytes_, static_cast<uint16_t>(samples_[i]));
            ok_ = std::fwrite(bytes_.data(), 1, bytes_.size(), file_) == bytes_.size() && ok_;
        }
    }
    ToneSynth& synth() { return synth_; }
    bool ok() const { return ok_; }

  private:
    static constexpr size_t kChunkSamples = 4800;
    // Not owned: writeToneWav opens the file and closes it.
    FILE* file_;
    ToneSynth synth_;
    std::vector<int16_t> samples_ = std::vector<int16_t>(kChunkSamples);
    std::string bytes_;
    bool ok_ = true;
};

}  // namespace

bool writeToneWav(const std::string& path, const ToneHistory& tones, int64_t endUs) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // A negative end time counts as 0.
    const int64_t total = toneSampleAt(std::max<int64_t>(0, endUs));
    // Each sample takes two bytes, so 48000 samples make 96000.
    const auto bytes = static_cast<uint32_t>(total * 2);
    std::string header = "RIFF";
    // The 36 bytes that follow this field ahead of the samples: 4 for "WAVE", 24 for the format
    // chunk with its own header, 8 for the data chunk's header.
    put32(header, 36 + bytes);
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, 1);  // PCM
    put16(header, 1);  // mono
    put32(header, kToneSampleRate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three must change
    // together if the sample format does.
    put32(header, kToneSampleRate * 2);
    put16(header, 2);
    put16(header, 16);
    header += "data";
    put32(header, bytes);
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // The headless clock stamps the changes in time order, so each one can be handed to the
    // synthesiser just before the sample at which it falls, as if all had been given at once.
    WavWriter writer(file);
    tones.forEach([&](const ToneChange& t) {
        const int64_t at = toneSampleAt(t.atUs);
        // Held to total, so that a change after the end adds no samples beyond the length already
        // in the header. setTone still gets the true position, which rendering then never passes.
        writer.renderTo(std::min(at, total));
        writer.synth().setTone(at, t.hz);
    });
    // Carries the last tone on to the end, or renders the whole length when there were no changes.
    writer.renderTo(total);
    ok = writer.ok() && ok;
    return std::fclose(file) == 0 && ok;
}

}  // namespace morvex
