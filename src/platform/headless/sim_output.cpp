/*
 * Turns the program's state, its tone changes and its sound samples into text or bytes and puts
 * them in files. stateJson and toneLogText build and return a string without touching the disk;
 * writeTextFile is the step that saves one. writeWav assembles a whole WAV image in memory and
 * saves it through writeTextFile as well. Times come in as microseconds and go out as
 * milliseconds. Nothing is kept between calls, so the functions can be called in any order.
 */
#include "platform/headless/sim_output.h"

#include <cstdio>
#include <sstream>

#include "app/program.h"

namespace morvex {

std::string formatMs(int64_t us) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000));
    // The three decimals are always printed, so the point stops the zero loop before it reaches
    // the whole part: 100000 gives "100.000", then "100.", then "100", while 1500 gives "1.5".
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

namespace {

// Writes elements from up to but not including to as a JSON array; an empty range gives "[]". The
// cast makes byte elements come out as numbers, so 65 is written as 65 and not as A.
template <typename Array>
std::string numberArray(const Array& values, size_t from, size_t to) {
    std::string s = "[";
    for (size_t i = from; i < to; ++i) {
        if (i > from) s += ",";
        s += std::to_string(static_cast<int>(values[i]));
    }
    return s + "]";
}

}  // namespace

std::string stateJson(const Program& p, int64_t clockUs) {
    std::ostringstream o;
    const GameSettings& s = p.gameSettings;
    const KeyBindings& k = p.keyBindings;
    const GameState& g = p.gameState;
    const FallingPiece& f = p.fallingPiece;
    o << "{\n";
    // Unquoted, so a reader gets a JSON number.
    o << "  \"clockMs\": " << formatMs(clockUs) << ",\n";
    o << "  \"activePage\": " << p.screen.activePage() << ",\n";
    o << "  \"visualPage\": " << p.screen.visualPage() << ",\n";
    o << "  \"gameSettings\": {\"showNext\": " << s.showNext << ", \"boardShape\": " << s.boardShape
      << ", \"startLevel\": " << s.startLevel << ", \"startHeight\": " << s.startHeight
      << ", \"blockSet\": " << s.blockSet << ", \"effectsSpeed\": " << s.effectsSpeed
      << ", \"amoeba\": " << s.amoeba << ", \"appearingBlocks\": " << s.appearingBlocks
      << ", \"soundOn\": " << (s.soundOn ? "true" : "false") << "},\n";
    // int{} widens the key codes, since a stream would write an 8-bit value as a raw character.
    o << "  \"keyBindings\": {\"moveLeft\": " << int{k.moveLeft}
      << ", \"moveRight\": " << int{k.moveRight} << ", \"rotate\": " << int{k.rotate}
      << ", \"drop\": " << int{k.drop} << ", \"speedDown\": " << int{k.speedDown} << "},\n";
    // Statistics start at index 1; element 0 is left out of the array.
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
    // The outer array runs over the first index of matrix, so each inner array holds the four
    // cells that share one x.
    for (int x = 0; x < 4; ++x) o << (x ? "," : "") << numberArray(f.matrix[x], 0, 4);
    o << "]},\n";
    o << "  \"amoebaState\": {\"counter\": " << p.amoebaState.counter
      << ", \"cellX\": " << p.amoebaState.cellX << ", \"cellY\": " << p.amoebaState.cellY << "},\n";
    o << "  \"highScoreTable\": [";
    for (size_t i = 0; i < p.highScoreTable.entries.size(); ++i) {
        const HighScoreEntry& e = p.highScoreTable.entries[i];
        // The separator goes before each entry, which leaves no trailing comma. Names are written
        // as byte values, so no byte needs JSON escaping.
        o << (i ? ",\n" : "\n") << "    {\"name\": " << numberArray(e.name, 0, e.name.size())
          << ", \"score\": " << e.score << ", \"lines\": " << e.lines << "}";
    }
    o << "\n  ]\n}\n";
    return o.str();
}

// One line for each change, with all three decimals kept, unlike formatMs: 1500 us at 440 Hz gives
// "1.500 440".
std::string toneLogText(const std::vector<ToneChange>& log) {
    std::string text;
    char line[64];
    for (const ToneChange& t : log) {
        std::snprintf(line, sizeof line, "%lld.%03lld %d\n", static_cast<long long>(t.atUs / 1000),
                      static_cast<long long>(t.atUs % 1000), t.hz);
        text += line;
    }
    return text;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps every byte as given, which the WAV data needs; an existing file is
    // replaced.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only then, and a full disk can show up there.
    return std::fclose(file) == 0 && ok;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate) {
    std::string data;
    // WAV fields are little-endian, so the low byte goes first whatever the machine's own order.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint16_t v) {
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>(v >> 8);
    };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    data += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of the fmt chunk and 8
    // of the data header make 36. With 1000 samples, bytes is 2000 and this field 2036.
    put32(36 + bytes);
    data += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // one 16-bit channel and must change together.
    put32(static_cast<uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    data += "data";
    put32(bytes);
    // The cast keeps the two's complement bits, so -2 is stored as FE FF.
    for (int16_t s : samples) put16(static_cast<uint16_t>(s));
    return writeTextFile(path, data);
}

}  // namespace morvex
