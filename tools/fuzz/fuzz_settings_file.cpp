// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the settings file: every setting comes out with one of its values, the report of
// the bad lines is printable and short, the file read twice sets what it set once, and the
// settings written back as a file read as themselves with no bad line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "hosts/shared/desktop_settings.h"
#include "hosts/shared/option_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace morvex;
    using fuzz::check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DesktopSettings settings;
    const std::vector<SettingsProblem> problems = applySettingsFile(settings, text);

    int previous = 0;
    for (const SettingsProblem& problem : problems) {
        check(problem.line > previous && !problem.message.empty());
        previous = problem.line;
    }
    const std::string report = settingsProblemReport("morvex.conf", problems);
    size_t lines = 0;
    for (const char c : report) {
        check(c == '\n' || (c >= 0x20 && c < 0x7f));
        if (c == '\n') ++lines;
    }
    check(lines == std::min(problems.size(), kSettingsProblemsShown + 1));

    DesktopSettings again = settings;
    applySettingsFile(again, text);
    check(again == settings);

    std::string written;
    for (const OptionSpec& option : desktopOptions()) {
        if (option.role != OptionRole::Setting) continue;
        const int value = option.setting.get(settings);
        if (option.setting.wordCount() > 0)
            check(value >= 0 && static_cast<size_t>(value) < option.setting.wordCount());
        else
            check(value >= option.setting.minimum && value <= option.setting.maximum);
        written += std::string(option.name) + " = " + settingValueText(option, value) + "\n";
    }
    DesktopSettings reread;
    check(applySettingsFile(reread, written).empty() && reread == settings);
    return 0;
}
