// SPDX-License-Identifier: GPL-2.0-or-later
#include "scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace morvex::bench {

namespace {

// Makes the player's uid both owner and group; with no such uid or an empty path nothing changes,
// and a failed chown is only printed.
void givePlayer(const std::string& path) {
    if (const std::optional<uid_t> uid = playerUid())
        if (!path.empty() && ::chown(path.c_str(), *uid, *uid) != 0) std::perror(path.c_str());
}

}  // namespace

ScratchDir::ScratchDir() {
    givePlayer(dir_.path());
}

ScratchDir::ScratchDir(const std::string& parent) {
    if (!parent.empty()) {
        std::string pattern = parent + "/morvex-bench-XXXXXX";
        // mkdtemp fills in the X's in place; if it fails, path_ stays empty and path() falls back
        // to dir_.
        if (::mkdtemp(pattern.data())) path_ = pattern;
        owned_ = !path_.empty();
    }
    givePlayer(path());
}

ScratchDir::~ScratchDir() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (owned_) std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::dir(const std::string& name) const {
    const std::string d = file(name);
    ::mkdir(d.c_str(), 0755);
    givePlayer(d);
    return d;
}

// scratch_ is declared before daemon_, so the directory exists before the daemon starts and
// outlives it.
SessionBus::SessionBus()
    : daemon_({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket()},
              scratch_.path(), {}, scratch_.file("bus.out"), scratch_.file("bus.err")) {
    // Polls for the socket every 10 ms, about 5 s in all; on timeout address_ stays empty.
    for (int waited = 0; waited < 5000; waited += 10) {
        struct stat st {};
        if (::stat(socket().c_str(), &st) == 0) {
            address_ = "unix:path=" + socket();
            return;
        }
        sleepMs(10);
    }
}

}  // namespace morvex::bench
