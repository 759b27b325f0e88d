// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/command_line.h"

#include <array>
#include <string_view>

namespace morvex {

namespace {

// The options that take a setting's value, by the setting's name.
constexpr std::array<std::string_view, 3> kValueOptions = {"scale", "volume", "key-repeat"};

bool isValueOption(std::string_view name) {
    for (const std::string_view option : kValueOptions)
        if (option == name) return true;
    return false;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    const auto mistake = [&line](std::string what) {
        line.action = CommandLine::Action::Mistake;
        line.mistake = std::move(what);
        return line;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (arg.rfind("--", 0) != 0) return mistake("unexpected argument '" + arg + "'");
        const size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool inlineValue = equals != std::string::npos;
        const std::string value = inlineValue ? arg.substr(equals + 1) : "";
        if (name == "data-dir") {
            // The directory is optional: a following word that is no option is it.
            line.dataDirGiven = true;
            line.dataDir = value;
            if (!inlineValue && i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0)
                line.dataDir = args[++i];
            if (inlineValue && value.empty()) return mistake("--data-dir= names no directory");
        } else if (name == "record" || name == "replay") {
            std::string given = value;
            if (!inlineValue) {
                if (i + 1 >= args.size()) return mistake("--" + name + " needs a file");
                given = args[++i];
            }
            if (given.empty()) return mistake("--" + name + " names no file");
            (name == "record" ? line.recordFile : line.replayFile) = given;
        } else if (name == "fullscreen") {
            if (inlineValue) return mistake("--fullscreen takes no value");
            line.settings.emplace_back(name, "yes");
        } else if (isValueOption(name)) {
            std::string given = value;
            if (!inlineValue) {
                if (i + 1 >= args.size()) return mistake("--" + name + " needs a value");
                given = args[++i];
            }
            // Checked now, so that a wrong value stops the program before it touches anything.
            DesktopSettings scratch;
            const std::string wrong = applySetting(scratch, name, given);
            if (!wrong.empty()) return mistake(wrong);
            line.settings.emplace_back(name, given);
        } else {
            return mistake("unknown option '" + arg + "'");
        }
    }
    // A replay plays no game of its own to record.
    if (!line.recordFile.empty() && !line.replayFile.empty())
        return mistake("--record and --replay cannot go together");
    return line;
}

std::string usageLine() {
    return "usage: morvex [--help] [--version] [--data-dir [DIR]] [--fullscreen] "
           "[--scale fit|integer] [--volume 0..100] [--key-repeat pc|desktop|off] "
           "[--record FILE | --replay FILE]\n";
}

std::string helpText() {
    return usageLine() +
           "A falling-blocks puzzle game in a 16-colour 640x350 picture.\n"
           "\n"
           "  --help                 print this help and exit\n"
           "  --version              print the version and exit\n"
           "  --data-dir [DIR]       keep the key bindings and the high scores in DIR, or in\n"
           "                         $XDG_DATA_HOME/morvex (~/.local/share/morvex) without DIR;\n"
           "                         without this option they are kept in the current directory\n"
           "  --fullscreen           start in full screen (Alt+Enter switches)\n"
           "  --scale fit|integer    fit: the largest 4:3 picture (default); integer: whole\n"
           "                         multiples of the pixels, stretched only to the 4:3 shape\n"
           "  --volume 0..100        the speaker's volume in percent of full scale (default 18)\n"
           "  --key-repeat pc|desktop|off\n"
           "                         pc: a held key repeats as a PC keyboard's did, after 500 ms\n"
           "                         about 11 times a second (default); desktop: as the desktop\n"
           "                         repeats it; off: one keystroke for each press\n"
           "  --record FILE          write the seed and the keys of the run to FILE, a script\n"
           "                         that morvex-sim replays as the same game\n"
           "  --replay FILE          show the recorded game in FILE at its own speed, from the\n"
           "                         files of the data directory as they are; saves nothing, and\n"
           "                         the keyboard only ends it (Esc or Ctrl-Q)\n"
           "\n"
           "The same settings (fullscreen = yes|no, scale, volume, key-repeat) can be kept one a\n"
           "line as name = value in $XDG_CONFIG_HOME/morvex/morvex.conf\n"
           "(~/.config/morvex/morvex.conf); the command line wins over the file.\n"
           "Exit status: 1 when the game is quit, 2 for a mistake on the command line, the error\n"
           "number of a file error that stopped the game.\n";
}

}  // namespace morvex
