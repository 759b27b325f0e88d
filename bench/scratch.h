// SPDX-License-Identifier: GPL-2.0-or-later
// Where the benchmark's programs run: a scratch directory that lasts the run and that the player
// may write in, and a session bus of the run's own, as on a desktop.
#pragma once
#include <string>

#include "bench_process.h"
#include "tests/temp_dir.h"

namespace morvex::bench {

// A fresh directory under the system's temporary directory (or another), removed at the end.
class ScratchDir {
  public:
    ScratchDir();
    // Under parent instead (none: under the system's temporary directory).
    explicit ScratchDir(const std::string& parent);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_.empty() ? dir_.path() : path_; }
    std::string file(const std::string& name) const { return path() + "/" + name; }
    // A directory of that name in it, made if missing, the player's.
    std::string dir(const std::string& name) const;

  private:
    testing::TempDir dir_;
    std::string path_;
    bool owned_ = false;
};

// A desktop session has a session bus, which SDL connects to as it starts; without one, the D-Bus
// library tries to launch one at every start. The games of a run share this one, run as the
// player.
class SessionBus {
  public:
    SessionBus();
    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

  private:
    std::string socket() const { return scratch_.file("bus"); }
    ScratchDir scratch_;
    Process daemon_;
    std::string address_;
};

}  // namespace morvex::bench
