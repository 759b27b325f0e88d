// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/desktop_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morvex {

namespace {

// Works out where the data and the settings file live and creates directories. Both path functions
// go through baseDirectory, which takes an XDG variable if it is absolute and otherwise adds a
// fixed tail to the home directory; an empty string is passed up when no home is known.
// makeDirectories stands apart from them and gives what it creates the mode below, less the umask.
constexpr mode_t kPrivateDirectory = 0700;

std::string homeDirectory(const Environment& environment) {
    const char* home = environment("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return "";
}

// The XDG rules ignore a relative path in these variables.
std::string baseDirectory(const Environment& environment, const char* variable,
                          const char* underHome) {
    const char* set = environment(variable);
    if (set && set[0] == '/') return set;
    const std::string home = homeDirectory(environment);
    return home.empty() ? "" : home + underHome;
}

}  // namespace

std::string standardDataDirectory(const Environment& environment) {
    const std::string base = baseDirectory(environment, "XDG_DATA_HOME", "/.local/share");
    return base.empty() ? "" : base + "/morvex";
}

std::string settingsFilePath(const Environment& environment) {
    const std::string base = baseDirectory(environment, "XDG_CONFIG_HOME", "/.config");
    return base.empty() ? "" : base + "/morvex/morvex.conf";
}

std::string makeDirectories(const std::string& path) {
    if (path.empty()) return "no directory named";
    // Each parent in turn, from the top; one that is there already is fine.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        // For "/a/b" the parts are "/a" and then, with slash at npos, the whole path; starting the
        // search at 1 skips the root.
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), kPrivateDirectory) != 0 && errno != EEXIST)
            return part + ": " + std::strerror(errno);
        if (slash == std::string::npos) break;
    }
    // EEXIST is also what mkdir gives for a plain file, so the type is checked here.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return path + ": not a directory";
    return "";
}

}  // namespace morvex
