// SPDX-License-Identifier: GPL-2.0-or-later
// A private Wayland compositor for the window tests: sway on its headless back end, with a
// runtime directory of its own, one output of a fixed size and no window borders; its output is
// captured with grim and keys are typed into it with wtype. Sway will not run as root, so as root
// it runs as the user nobody.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_command.h"
#include "tests/temp_dir.h"
#include "xvfb/window_picture.h"
#include "xvfb/xvfb_session.h"

namespace morvex::testing {

class SwaySession {
  public:
    static constexpr int kOutputW = 1280;
    static constexpr int kOutputH = 1024;
    // The user that runs what runs in the session (the compositor and the game): nobody when
    // this runs as root, else this process's own.
    static std::optional<uid_t> sessionUser() {
        return ::geteuid() == 0 ? std::optional<uid_t>(65534) : std::nullopt;
    }

    SwaySession() {
        if (const auto user = sessionUser()) {
            if (::chown(runtime_.path().c_str(), *user, *user) != 0 ||
                ::chown(logs_.path().c_str(), *user, *user) != 0)
                return;
        }
        ::chmod(runtime_.path().c_str(), 0700);
        config_.write("sway.conf", "output HEADLESS-1 mode " + std::to_string(kOutputW) + "x" +
                                       std::to_string(kOutputH) +
                                       "\ndefault_border none\ndefault_floating_border none\n"
                                       "xwayland disable\n");
        ::chmod(config_.path().c_str(), 0755);
        ::chmod(config_.file("sway.conf").c_str(), 0644);
        sway_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"sway", "-c", config_.file("sway.conf")}, "/",
            std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime_.path()},
                                               {"WLR_BACKENDS", "headless"},
                                               {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                               {"WLR_RENDERER", "pixman"}},
            std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"},
            logs_.file("sway.out"), logs_.file("sway.err"), sessionUser());
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < until && sway_->running();
             std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            socket_ = findSocket();
            if (!socket_.empty()) break;
        }
    }
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // The compositor's socket name, empty when it did not start.
    const std::string& socket() const { return socket_; }
    std::string log() const { return readAll(logs_.file("sway.err")); }

    // The variables by which a program finds this compositor.
    std::map<std::string, std::string> environment() const {
        return {{"XDG_RUNTIME_DIR", runtime_.path()}, {"WAYLAND_DISPLAY", socket_}};
    }
    // A command line run in the session, with its output.
    CommandResult run(const std::string& command) const {
        std::string prefix = "XDG_RUNTIME_DIR='" + runtime_.path() + "' WAYLAND_DISPLAY='" +
                             socket_ + "' SWAYSOCK='" + swaySocket() + "' timeout 5 ";
        return runCommand(prefix + command + " 2>&1");
    }
    // Types keys with the compositor's virtual keyboard (wtype's arguments, e.g. "-k F1"). The
    // keyboard is new at each call: the window is given its focus and keymap first, and keeps
    // them a moment after, or the keys would arrive before the window could read them.
    CommandResult type(const std::string& keys) const {
        return run("wtype -s 300 " + keys + " -s 200");
    }
    // The whole output, or the area x,y WxH of it.
    bool capture(WindowPicture& picture, const std::string& area = "") const {
        const std::string file = logs_.file("capture.ppm");
        const CommandResult done =
            run("grim -t ppm " + (area.empty() ? "" : "-g '" + area + "' ") + "'" + file + "'");
        return done.status == 0 && readPpm(file, picture);
    }

  private:
    std::string findSocket() const {
        std::string found;
        if (DIR* dir = ::opendir(runtime_.path().c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                    found = name;
            }
            ::closedir(dir);
        }
        return found;
    }
    std::string swaySocket() const {
        std::string found;
        if (DIR* dir = ::opendir(runtime_.path().c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.rfind("sway-ipc.", 0) == 0) found = runtime_.path() + "/" + name;
            }
            ::closedir(dir);
        }
        return found;
    }
    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A binary PPM of 8-bit channels, as grim writes it.
    static bool readPpm(const std::string& path, WindowPicture& picture) {
        const std::string data = readAll(path);
        int w = 0, h = 0, max = 0, used = 0;
        if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255)
            return false;
        const size_t start = static_cast<size_t>(used) + 1;
        if (w <= 0 || h <= 0 || data.size() < start + static_cast<size_t>(w) * h * 3) return false;
        picture.width = w;
        picture.height = h;
        picture.rgb.resize(static_cast<size_t>(w) * h);
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + start);
        for (size_t i = 0; i < picture.rgb.size(); ++i, p += 3)
            picture.rgb[i] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
        return true;
    }

    TempDir runtime_;
    TempDir config_;
    TempDir logs_;
    std::unique_ptr<ChildProcess> sway_;
    std::string socket_;
};

}  // namespace morvex::testing
