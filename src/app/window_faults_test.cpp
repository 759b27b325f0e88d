// The real game in a real window when the world around it misbehaves: no sound device, no
// display or a display that goes away, the window hidden and shown again, shrunk to a single
// pixel, the keyboard focus taken away with a key held down. The game must go on (its picture
// right and its keys answered) or stop with its message; it must never hang or crash. Each test
// has an X server of its own on a free display number.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "platform/palette.h"
#include "sim_runner.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"
#include "xvfb/xvfb_session.h"
// Last: Xlib's macros would clash with names in the headers above.
#include "xvfb/x_client.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::CommandResult;
using testing::TempDir;
using testing::WindowPicture;
using testing::XClient;
using testing::XvfbServer;

#ifdef MORVEX_GAME_PATH
const char* const kGamePath = MORVEX_GAME_PATH;
#else
const char* const kGamePath = nullptr;
#endif

const std::vector<std::string> kOtherDisplays = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The high-score table that F1 shows in a fresh directory, as the headless runner draws it.
const std::vector<uint8_t>& highScorePicture() {
    static const std::vector<uint8_t> picture = [] {
        TempDir dir;
        SimRunner sim({dir.path(), 1, false});
        std::string error;
        for (const char* line : {"wait 300", "key F1", "wait 500"}) sim.executeLine(line, error);
        const ScreenServices& screen = sim.program().screen;
        const uint8_t* page = screen.page(screen.visualPage());
        return std::vector<uint8_t>(page, page + ScreenServices::kWidth * ScreenServices::kHeight);
    }();
    return picture;
}

// Where a 1280x960 window differs from the picture, or "" when it shows it block for block.
std::string mismatch(const WindowPicture& p, const std::vector<uint8_t>& expected) {
    if (p.width != 1280 || p.height != 960)
        return "window " + std::to_string(p.width) + "x" + std::to_string(p.height);
    for (int y = 0; y < ScreenServices::kHeight; ++y)
        for (int x = 0; x < ScreenServices::kWidth; ++x) {
            const uint32_t want = kPaletteRgb[expected[y * ScreenServices::kWidth + x]];
            const uint32_t got = p.at(x * 1280 / 640, y * 960 / 350);
            if (got != want) {
                std::ostringstream out;
                out << "pixel " << x << "," << y << ": " << std::hex << got << " for " << want;
                return out.str();
            }
        }
    return "";
}

struct Environment {
    const char* audioDriver;
};

class WindowFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!kGamePath) GTEST_SKIP() << "the game is not built on this machine (no SDL)";
        if (!testing::programInstalled("Xvfb") || !testing::programInstalled("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    }

    void TearDown() override {
        // A key left held would stay held in the server for whatever comes next.
        if (server_ && !server_->display().empty())
            xdotool("keyup ctrl q Left Right Up Down Return space Escape");
        game_.reset();
        server_.reset();
    }

    // Starts the game against this test's server; false when no window came.
    bool startGame(const std::string& audioDriver = "dummy",
                   std::map<std::string, std::string> set = {}) {
        set["DISPLAY"] = server_->display();
        set["SDL_AUDIODRIVER"] = audioDriver;
        game_ = std::make_unique<ChildProcess>(std::vector<std::string>{kGamePath}, gameDir_.path(),
                                               set, kOtherDisplays, outputDir_.file("stdout"),
                                               outputDir_.file("stderr"));
        const CommandResult found = xdotool("search --sync --name '^Morvex$'");
        window_ = std::strtoul(found.output.c_str(), nullptr, 10);
        return window_ != 0;
    }

    CommandResult xdotool(const std::string& arguments) {
        return testing::runCommand("DISPLAY=" + server_->display() + " timeout 5 xdotool " +
                                   arguments + " 2>&1");
    }
    CommandResult onWindow(const std::string& command, const std::string& rest = "") {
        return xdotool(command + " " + std::to_string(window_) + (rest.empty() ? "" : " " + rest));
    }
    // Keys go to the window that has the focus; without a window manager the test gives it.
    void key(const std::string& keys) {
        onWindow("windowfocus --sync");
        xdotool("key " + keys);
    }

    // The game goes on: at its full size the window shows the table after F1, just as the
    // headless runner does, and Ctrl-Q then ends it with status 1 and nothing printed.
    void expectTheGameGoesOnAndQuits() {
        ASSERT_TRUE(game_->running()) << gameOutput() << readFile(outputDir_.file("stderr"));
        ASSERT_EQ(onWindow("windowsize", "1280 960").status, 0);
        ASSERT_EQ(onWindow("windowmove", "0 0").status, 0);
        key("F1");
        XClient x(server_->display());
        ASSERT_TRUE(x.connected());
        std::string fault = "no capture";
        for (auto until = std::chrono::steady_clock::now() + 3s;
             std::chrono::steady_clock::now() < until;) {
            WindowPicture picture;
            if (x.capture(window_, picture)) fault = mismatch(picture, highScorePicture());
            if (fault.empty()) break;
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(fault, "");
        key("x");
        std::this_thread::sleep_for(300ms);
        key("ctrl+q");
        const std::optional<int> status = game_->waitForExit(5s);
        ASSERT_TRUE(status) << "the game does not answer Ctrl-Q";
        EXPECT_EQ(*status, 1);
        EXPECT_EQ(gameOutput(), "");
    }

    std::string gameOutput() const { return readFile(outputDir_.file("stdout")); }

    TempDir gameDir_;
    TempDir outputDir_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<ChildProcess> game_;
    unsigned long window_ = 0;
};

// With a sound driver that does not exist the game plays silent: options clicks, a game with its
// tones, and the rest as usual.
TEST_F(WindowFaults, WithoutASoundDeviceTheGamePlaysSilent) {
    ASSERT_TRUE(startGame("nosuchdriver")) << gameOutput();
    key("space space Down space");
    key("Return");
    std::this_thread::sleep_for(300ms);
    key("Down Down Down");
    std::this_thread::sleep_for(500ms);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

// The sound device opens once the window shows, before any tone, so that no effect waits for it:
// SDL's disk driver makes its file when the device opens.
TEST_F(WindowFaults, TheSoundDeviceOpensOnceTheWindowShows) {
    const std::string heard = outputDir_.file("heard.raw");
    ASSERT_TRUE(startGame("disk", {{"SDL_DISKAUDIOFILE", heard}})) << gameOutput();
    for (auto until = std::chrono::steady_clock::now() + 3s;
         !std::filesystem::exists(heard) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(std::filesystem::exists(heard)) << "no sound device with the window shown";
    expectTheGameGoesOnAndQuits();
}

// A display that is named but has no server behind it: the message of the screen services, in
// text mode, and status 1, after start-up has made the high-score file.
TEST_F(WindowFaults, ADisplayWithNoServerStopsWithTheGraphicsMessage) {
    const std::string display = server_->display();
    server_.reset();  // the display number is now free and nothing answers there
    ChildProcess game({kGamePath}, gameDir_.path(),
                      {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}}, kOtherDisplays,
                      outputDir_.file("stdout"), outputDir_.file("stderr"));
    const std::optional<int> status = game.waitForExit(5s);
    ASSERT_TRUE(status) << "the game hangs";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(gameOutput().rfind("Graphics not initialised", 0), 0u) << gameOutput();
    EXPECT_EQ(gameDir_.read("hiscores.mvx").size(), 330u);
}

// The display going away under a running game ends it: no hang, and not by a signal.
TEST_F(WindowFaults, TheDisplayGoingAwayEndsTheGame) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    std::this_thread::sleep_for(300ms);
    server_.reset();
    const std::optional<int> status = game_->waitForExit(5s);
    ASSERT_TRUE(status) << "the game hangs without its display";
    EXPECT_LT(*status, 128) << "the game was ended by signal " << *status - 128;
    EXPECT_EQ(gameDir_.read("hiscores.mvx").size(), 330u);
}

// Minimised (hidden from the screen) during a game and shown again: the game goes on.
TEST_F(WindowFaults, HiddenAndShownAgainTheGameGoesOn) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(onWindow("windowminimize").status, 0);
    ASSERT_EQ(onWindow("windowunmap --sync").status, 0);
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(onWindow("windowmap --sync").status, 0);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

// Shrunk to a single pixel, the smallest window there is, and grown back: nothing is lost.
TEST_F(WindowFaults, ShrunkToOnePixelAndGrownBackTheGameGoesOn) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    for (const char* size : {"1 1", "2 1", "1 2", "3 3"}) {
        ASSERT_EQ(onWindow("windowsize", size).status, 0);
        std::this_thread::sleep_for(150ms);
        key("Left Right");
    }
    std::this_thread::sleep_for(300ms);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

// The focus goes to another window while a key is held down, and comes back after the key is
// let go elsewhere: the key must not stay held, and the game goes on.
TEST_F(WindowFaults, FocusLostWithAKeyHeldAndRegainedTheGameGoesOn) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    std::this_thread::sleep_for(200ms);
    onWindow("windowfocus --sync");
    xdotool("keydown Left");
    std::this_thread::sleep_for(300ms);
    // The root window: the only window at depth 0, its number on a line of its own.
    std::istringstream lines(xdotool("search --maxdepth 0 ''").output);
    std::string root;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) root = line;
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(xdotool("windowfocus --sync " + root).status, 0);
    std::this_thread::sleep_for(300ms);
    xdotool("keyup Left");
    std::this_thread::sleep_for(300ms);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

}  // namespace
}  // namespace morvex
