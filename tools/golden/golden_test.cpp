// SPDX-License-Identifier: GPL-2.0-or-later
// Golden games: recordings of whole games over every value of every option, replayed on the
// headless runner. The digest of the picture every two seconds and at the end, of the two data
// files at the end and of every change of the speaker's tone must not change: a change of a pixel,
// a byte or a tone anywhere in a game fails with the recording, the time and the first pixel,
// byte or tone change that differs. When a change of the
// game's behaviour is meant, tools/golden/rerecord writes the new digests (see the README).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "hosts/shared/sim_script.h"
#include "tests/read_file.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

using testing::readFile;
using testing::TempDir;

constexpr int64_t kCheckEveryUs = 2000000;
constexpr size_t kPictureBytes = ScreenServices::kWidth * ScreenServices::kHeight;
const std::string kGoldenDir = std::string(MORVEX_SOURCE_DIR) + "/tools/golden";
const char* const kDataFiles[] = {"hiscores.mvx", "defkeys.mvx"};
// The tone log is kept and digested as the files are, after them: a line a change, "MS HZ".
const char* const kToneLog = "tones";
constexpr size_t kKeptAfterPictures = std::size(kDataFiles) + 1;

uint64_t digestOf(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string hex(uint64_t value) {
    std::ostringstream out;
    out << std::hex;
    out.width(16);
    out.fill('0');
    out << value;
    return out.str();
}

// What one replay gave: a digest line per checkpoint ("TIME picture DIGEST", "end FILE SIZE
// DIGEST" or "end FILE absent", and "end tones SIZE DIGEST"), the pictures at the checkpoints,
// the data files at the end and the tone log.
struct Replay {
    std::vector<std::string> lines;
    std::vector<std::string> pictures;
    std::map<std::string, std::string> files;
    std::string error;
};

Replay replay(const std::string& recordingPath) {
    Replay out;
    std::ifstream in(recordingPath, std::ios::binary);
    std::vector<SimCommand> commands;
    uint32_t seed = 1;
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        SimCommand command;
        std::string error;
        if (!parseScriptLine(line, command, error)) {
            out.error = "line " + std::to_string(number) + ": " + error;
            return out;
        }
        if (command.kind == SimCommand::Kind::Header) seed = command.seed;
        commands.push_back(command);
    }
    TempDir dir;
    SimRunner sim({dir.path(), seed, false});
    auto picture = [&](const std::string& at) {
        const ScreenServices& screen = sim.program().screen;
        const uint8_t* page = screen.page(screen.visualPage());
        out.pictures.emplace_back(reinterpret_cast<const char*>(page), kPictureBytes);
        out.lines.push_back(at + " picture " + hex(digestOf(out.pictures.back())));
    };
    int64_t nextCheckUs = kCheckEveryUs;
    for (SimCommand command : commands) {
        std::string error;
        if (command.kind == SimCommand::Kind::Wait) {
            // The wait in pieces, stopping at each checkpoint on the way.
            const int64_t endUs = sim.clockUs() + command.waitUs;
            while (nextCheckUs <= endUs) {
                command.waitUs = nextCheckUs - sim.clockUs();
                sim.execute(command, error);
                picture(std::to_string(nextCheckUs / 1000));
                nextCheckUs += kCheckEveryUs;
            }
            command.waitUs = endUs - sim.clockUs();
        }
        if (!sim.execute(command, error)) out.error = error;
    }
    picture("end");
    for (const char* name : kDataFiles) {
        const std::string bytes = dir.exists(name) ? dir.read(name) : std::string();
        out.files[name] = bytes;
        out.lines.push_back(std::string("end ") + name + " " +
                            (dir.exists(name)
                                 ? std::to_string(bytes.size()) + " " + hex(digestOf(bytes))
                                 : "absent"));
    }
    std::string tones;
    for (const ToneChange& change : sim.host().toneLog())
        tones += formatMs(change.atUs) + " " + std::to_string(change.hz) + "\n";
    out.files[kToneLog] = tones;
    out.lines.push_back(std::string("end ") + kToneLog + " " + std::to_string(tones.size()) + " " +
                        hex(digestOf(tones)));
    return out;
}

std::vector<std::string> recordingNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDir))
        if (entry.path().extension() == ".sim") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The pictures of a game are kept beside its digests, compressed, so that a failure can say
// where a picture first differs.
std::string compress(const std::string& bytes) {
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
    out.resize(size);
    return out;
}

std::string uncompressed(const std::string& bytes, size_t atMost) {
    std::string out(atMost, '\0');
    uLongf got = atMost;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &got,
                   reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) != Z_OK)
        return "";
    out.resize(got);
    return out;
}

// The kept bytes of the data files follow the pictures, in the order of the digest lines.
std::string keptFile(const std::string& kept, const std::vector<std::string>& want,
                     const std::string& file) {
    size_t at = 0;
    for (const std::string& line : want) {
        if (line.find(" picture ") != std::string::npos) {
            at += kPictureBytes;
            continue;
        }
        std::istringstream words(line.substr(4));
        std::string name;
        size_t size = 0;
        words >> name >> size;
        if (name == file) return at <= kept.size() ? kept.substr(at, size) : "";
        at += size;
    }
    return "";
}

std::string firstDifference(const std::string& got, const std::string& want, bool picture) {
    const size_t n = std::min(got.size(), want.size());
    size_t i = 0;
    while (i < n && got[i] == want[i]) ++i;
    if (i == n && got.size() == want.size()) return "the same bytes (a stale digest)";
    if (!picture) return "first at byte " + std::to_string(i) + " of " + std::to_string(got.size());
    if (i == n) return "kept picture missing";
    return "first at pixel " + std::to_string(i % ScreenServices::kWidth) + "," +
           std::to_string(i / ScreenServices::kWidth) + ": colour " +
           std::to_string(static_cast<unsigned char>(got[i])) + " for " +
           std::to_string(static_cast<unsigned char>(want[i]));
}

// The first tone change that differs, with its time.
std::string firstToneDifference(const std::string& got, const std::string& want) {
    const std::vector<std::string> g = linesOf(got), w = linesOf(want);
    size_t i = 0;
    while (i < g.size() && i < w.size() && g[i] == w[i]) ++i;
    if (i == g.size() && i == w.size()) return "the same tones (a stale digest)";
    auto said = [](const std::vector<std::string>& lines, size_t at) {
        if (at >= lines.size()) return std::string("no change");
        const size_t space = lines[at].find(' ');
        return lines[at].substr(space + 1) + " Hz at " + lines[at].substr(0, space) + " ms";
    };
    return "tone change " + std::to_string(i + 1) + " first differs: " + said(g, i) +
           ", recorded " + said(w, i);
}

bool recording() {
    const char* record = std::getenv("MORVEX_GOLDEN_RECORD");
    return record && std::string(record) == "1";
}

TEST(Golden, EveryRecordedGamePlaysPixelForPixelAndByteForByteAsRecorded) {
    const std::vector<std::string> names = recordingNames();
    ASSERT_GE(names.size(), 5u) << "no golden games in " << kGoldenDir;
    for (const std::string& name : names) {
        SCOPED_TRACE(name + ".sim");
        const Replay got = replay(kGoldenDir + "/" + name + ".sim");
        ASSERT_EQ(got.error, "");
        const std::string digestsPath = kGoldenDir + "/" + name + ".digests";
        const std::string picturesPath = kGoldenDir + "/" + name + ".pictures.z";
        if (recording()) {
            std::string digests;
            for (const std::string& line : got.lines) digests += line + "\n";
            std::ofstream(digestsPath, std::ios::binary) << digests;
            // Each picture as its change from the one before, which leaves little to compress.
            std::string all;
            std::string before(kPictureBytes, '\0');
            for (const std::string& p : got.pictures) {
                for (size_t i = 0; i < kPictureBytes; ++i)
                    all += static_cast<char>(p[i] ^ before[i]);
                before = p;
            }
            for (const char* file : kDataFiles) all += got.files.at(file);
            all += got.files.at(kToneLog);
            std::ofstream(picturesPath, std::ios::binary) << compress(all);
            continue;
        }
        const std::vector<std::string> want = linesOf(readFile(digestsPath));
        ASSERT_FALSE(want.empty()) << "no digests: run tools/golden/rerecord";
        std::string kept = uncompressed(readFile(picturesPath), kPictureBytes * (want.size() + 1));
        for (size_t at = kPictureBytes; at + kPictureBytes <= kept.size() &&
                                        at < kPictureBytes * (want.size() - kKeptAfterPictures);
             ++at)
            kept[at] = static_cast<char>(kept[at] ^ kept[at - kPictureBytes]);
        for (size_t i = 0; i < std::max(want.size(), got.lines.size()); ++i) {
            const std::string g = i < got.lines.size() ? got.lines[i] : "(nothing)";
            const std::string w = i < want.size() ? want[i] : "(nothing)";
            if (g == w) continue;
            const std::string at = g.substr(0, g.find(' '));
            std::string where;
            if (i < got.pictures.size()) {
                const size_t from = i * kPictureBytes;
                where = firstDifference(got.pictures[i],
                                        from < kept.size() ? kept.substr(from, kPictureBytes) : "",
                                        true);
            } else if (i < got.lines.size()) {
                std::istringstream words(g.substr(4));
                std::string file;
                words >> file;
                where = file == kToneLog
                            ? firstToneDifference(got.files.at(file), keptFile(kept, want, file))
                            : file + " " +
                                  firstDifference(got.files.at(file), keptFile(kept, want, file),
                                                  false);
            }
            ADD_FAILURE() << name << ".sim at " << (at == "end" ? "the end" : at + " ms") << ": "
                          << g << ", recorded " << w << "; " << where;
            break;  // what follows a first difference differs too
        }
    }
}

// The tones of a tone log, in order.
std::vector<int> tonesOf(const std::string& log) {
    std::vector<int> hz;
    for (const std::string& line : linesOf(log))
        hz.push_back(std::stoi(line.substr(line.find(' '))));
    return hz;
}

// How often the run of tones appears in the log, tone after tone.
int timesPlayed(const std::vector<int>& log, const std::vector<int>& run) {
    int n = 0;
    for (size_t i = 0; i + run.size() <= log.size(); ++i)
        n += std::equal(run.begin(), run.end(), log.begin() + static_cast<std::ptrdiff_t>(i));
    return n;
}

// The most rows one landing cleared with this effect, by its tones: each row's effect is a falling
// line of tones from startHz, stepHz apart, and the next row's follows the silence after it.
int mostRowsInARow(const std::vector<int>& log, int startHz, int stepHz) {
    int most = 0;
    size_t i = 0;
    while (i + 1 < log.size()) {
        int rows = 0;
        while (i + 1 < log.size() && log[i] == startHz && log[i + 1] == startHz - stepHz) {
            while (i + 1 < log.size() && log[i + 1] == log[i] - stepHz) ++i;
            ++rows;
            i += 1;  // the silence after the row's effect
            if (i < log.size() && log[i] == 0) ++i;
        }
        most = std::max(most, rows);
        if (rows == 0) ++i;
    }
    return most;
}

// The golden games that guard the sound and the levels still pass what they were played for:
// the four-row fanfare, the level-up tone, clears of several rows at once under the slow and the
// regular effect (each speed sounds its own falling line per row).
TEST(Golden, TheGamesOfSoundAndLevelsPassTheirMoments) {
    std::vector<int> fanfare;
    for (int time = 0; time < 4; ++time)
        for (int b = 1; b <= 10; ++b) {
            fanfare.push_back(100 * b);
            fanfare.push_back(1100 - 100 * b);
        }
    const std::vector<int> levelUpEnd = {1500, 1515, 1490, 1505, 1480, 1495};
    const struct {
        const char* game;
        int fanfares, levelUps, slowRowsAtOnce, regularRowsAtOnce;
    } cases[] = {
        {"game10", 1, 1, 0, 4},
        {"game11", 0, 0, 3, 0},
        {"game12", 0, 1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        const Replay got = replay(kGoldenDir + "/" + c.game + ".sim");
        ASSERT_EQ(got.error, "");
        const std::vector<int> tones = tonesOf(got.files.at(kToneLog));
        EXPECT_GE(timesPlayed(tones, fanfare), c.fanfares);
        EXPECT_GE(timesPlayed(tones, levelUpEnd), c.levelUps);
        EXPECT_GE(mostRowsInARow(tones, 800, 15), c.slowRowsAtOnce);
        EXPECT_GE(mostRowsInARow(tones, 700, 20), c.regularRowsAtOnce);
    }
}

}  // namespace
}  // namespace morvex
