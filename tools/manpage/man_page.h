// SPDX-License-Identifier: GPL-2.0-or-later
// The manual page's parts that come from the table of options (hosts/shared/option_table.h),
// written in the man macros: the synopsis, the options and the settings the settings file keeps.
#pragma once
#include <string>
#include <string_view>

namespace morvex::manpage {

// Plain text as roff prints it: backslashes and hyphens escaped, a leading dot or quote
// neutralised, and each sentence on a line of its own, as roff wants them.
std::string roffText(std::string_view text);

std::string synopsisSection();
std::string optionsSection();
// "fullscreen = yes|no, ..., and key-repeat = pc|desktop|off.", on a line each.
std::string settingsList();

// The page from its template: each line that is only @SYNOPSIS@, @OPTIONS@ or @SETTINGS@ becomes
// that part, and @VERSION@ anywhere the version. Unknown "@...@" lines are left as they are.
std::string fillTemplate(std::string_view page, std::string_view version);

}  // namespace morvex::manpage
