// SPDX-License-Identifier: GPL-2.0-or-later
// Where the desktop program keeps things, by the XDG base directories: the game's two files in
// $XDG_DATA_HOME/morvex, the settings file in $XDG_CONFIG_HOME/morvex.
#pragma once
#include <functional>
#include <string>

namespace morvex {

// Reads an environment variable: nullptr when it is not set.
using Environment = std::function<const char*(const char*)>;

// $XDG_DATA_HOME/morvex, or ~/.local/share/morvex when that is unset or not absolute; "" when
// not even the home directory is known.
std::string standardDataDirectory(const Environment& environment);
// $XDG_CONFIG_HOME/morvex/morvex.conf, or ~/.config/morvex/morvex.conf likewise.
std::string settingsFilePath(const Environment& environment);

// Makes the directory and any missing parents, private to the user as the XDG rules ask; "" when
// it is there, else the reason it is not.
std::string makeDirectories(const std::string& path);

}  // namespace morvex
