// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace morvex {

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void useComposeCache() {
    // The input method that SDL opens parses the locale's compose file, thousands of lines, at
    // every start: most of the time it takes to open the window. libX11 can keep the parsed
    // table in a cache of the user's, checked against the file, but only uses one it is shown.
    if (std::getenv("XCOMPOSECACHE")) return;
    // libX11 trusts no cache of root's, nor of a program running with another's rights.
    if (::geteuid() == 0 || ::getuid() != ::geteuid() || ::getgid() != ::getegid()) return;
    const char* home = std::getenv("HOME");
    const bool hasHome = home && home[0] == '/';
    if (hasHome && isDirectory(std::string(home) + "/.compose-cache")) return;
    std::string base;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome && cacheHome[0] == '/')
        base = cacheHome;  // a relative one is to be ignored
    else if (hasHome)
        base = std::string(home) + "/.cache";
    else
        return;
    // libX11 only uses a directory that is the user's own and that nobody else may write to.
    const std::string dir = base + "/morvex/compose";
    for (const std::string& d : {base, base + "/morvex", dir})
        if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) return;
    ::setenv("XCOMPOSECACHE", dir.c_str(), 0);
}

}  // namespace morvex
