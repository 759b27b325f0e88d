// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/command_line.h"

#include <string_view>

#include "hosts/shared/option_table.h"
#include "hosts/shared/printable_text.h"

namespace morvex {

namespace {

// The help's layout: each option's text starts in this column, and no line is longer than the
// width, so that it reads in an 80-column terminal.
constexpr size_t kHelpTextColumn = 25;
// One short of the 80 columns; the indent counts towards it.
constexpr size_t kHelpWidth = 79;
// Enough of a wrong argument to recognise it.
constexpr size_t kShownArgumentChars = 60;

// text in lines of at most width - indent characters, each after indent spaces.
std::string wrapped(std::string_view text, size_t indent, size_t width) {
    // column counts the indent too, so width bounds the whole line: at width 79 and column 74 a
    // four-letter word still fits (74 + 1 + 4 = 79) and a five-letter one starts a new line. The
    // check is skipped at column 0, so a word too long for a line gets one to itself. Empty text
    // gives a lone newline.
    std::string out;
    size_t column = 0;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        if (column > 0 && column + 1 + word.size() > width) {
            out += '\n';
            column = 0;
        }
        if (column == 0) {
            out.append(indent, ' ');
            column = indent;
        } else {
            out += ' ';
            ++column;
        }
        out.append(word);
        column += word.size();
    }
    return out + '\n';
}

// "fullscreen = yes|no, scale = fit|integer, volume = 0..100 and key-repeat = pc|desktop|off".
std::string settingsInWords() {
    const auto item = [](const OptionSpec& option) {
        std::string values;
        // A setting with no word list leaves values empty and is shown by its optionValueText
        // instead, as in "volume = 0..100".
        for (size_t i = 0; i < option.setting.wordCount(); ++i)
            values += (i > 0 ? "|" : "") + std::string(option.setting.words[i]);
        return std::string(option.name) + " = " +
               (values.empty() ? optionValueText(option) : values);
    };
    return settingsList({item, ", ", " and ", ""});
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // The copy returned still holds whatever was read before the mistake, so a caller must look at
    // action before the other fields.
    const auto mistake = [&line](std::string what) {
        line.action = CommandLine::Action::Mistake;
        line.mistake = std::move(what);
        return line;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string shown = "'" + printable(arg, kShownArgumentChars) + "'";
        if (arg.rfind("--", 0) != 0) return mistake("unexpected argument " + shown);
        const size_t equals = arg.find('=');
        // "--data-dir=rel/x" has its "=" at 10, so name is the 8 characters from 2, "data-dir".
        // The check for "--" above keeps equals at 2 or more, so equals - 2 cannot wrap. A later
        // "=" stays in the value.
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionSpec* option = findOption(name);
        if (!option) return mistake("unknown option " + shown);
        // Kept apart from value because "--record=" and "--record" both start with an empty one:
        // the first is a mistake, the second takes the next word.
        const bool inlineValue = equals != std::string::npos;
        std::string value = inlineValue ? arg.substr(equals + 1) : "";
        switch (option->value) {
            case OptionValue::None:
                if (inlineValue) return mistake("--" + name + " takes no value");
                break;
            case OptionValue::Optional:
                // A following word that is no option is the value.
                if (!inlineValue && i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0)
                    value = args[++i];
                // Empty is refused in the "=" form alone: a bare --data-dir leaves value empty to
                // mean the standard place.
                if (inlineValue && value.empty())
                    return mistake("--" + name + "= names no " + std::string(option->valueName));
                break;
            case OptionValue::Needed:
                // The next word is taken whatever it begins with, even "-" or "--"; ++i keeps the
                // loop from reading it again as an option.
                if (!inlineValue) {
                    if (i + 1 >= args.size()) return mistake("--" + name + " needs a value");
                    value = args[++i];
                }
                if (value.empty()) return mistake("--" + name + " is given no value");
                break;
        }
        switch (option->role) {
            case OptionRole::Help:
                // Returns at once, so the arguments after it go unchecked, while a mistake before
                // it has already returned.
                line.action = CommandLine::Action::Help;
                return line;
            case OptionRole::Version:
                line.action = CommandLine::Action::Version;
                return line;
            case OptionRole::DataDir:
                line.dataDirGiven = true;
                line.dataDir = value;
                break;
            case OptionRole::Record:
                line.recordFile = value;
                break;
            case OptionRole::Replay:
                line.replayFile = value;
                break;
            case OptionRole::Setting: {
                // A switch given on the command line takes its first word.
                if (option->value == OptionValue::None)
                    value = std::string(option->setting.words[0]);
                // Checked now, so that a wrong value stops the program before it touches
                // anything.
                DesktopSettings scratch;
                const std::string wrong = applySetting(scratch, name, value);
                if (!wrong.empty()) return mistake(wrong);
                // The text is kept, not the parsed value, and repeats stay: "--volume 0 --volume
                // 100" leaves two pairs, which end at 100 when applied in order.
                line.settings.emplace_back(name, value);
                break;
            }
        }
    }
    // A replay plays no game of its own to record.
    if (!line.recordFile.empty() && !line.replayFile.empty())
        return mistake("--record and --replay cannot go together");
    return line;
}

std::string usageLine() {
    std::string usage = "usage: morvex";
    for (const OptionSpec& option : desktopOptions()) {
        if (option.orWithPrevious) {
            // Drops the closing "]" so that both options share one bracket: "[A]" becomes "[A |
            // B]". The table's first option must not be marked this way, or the last letter of
            // "morvex" would go instead.
            usage.pop_back();
            usage += " | " + optionSynopsis(option) + "]";
        } else {
            usage += " [" + optionSynopsis(option) + "]";
        }
    }
    return usage + "\n";
}

std::string helpText() {
    std::string help =
        usageLine() + "A falling-blocks puzzle game in a 16-colour 640x350 picture.\n\n";
    for (const OptionSpec& option : desktopOptions()) {
        const std::string tag = "  " + optionSynopsis(option);
        help += tag;
        // A tag that reaches into the text's column puts the text on the next line.
        if (tag.size() + 1 < kHelpTextColumn) {
            // The longest tag that fits here has 23 characters and gets two spaces. wrapped
            // indents its first line as well, so substr cuts the 25 columns that tag and padding
            // already fill. The option's help must not be empty: substr would throw on the lone
            // newline.
            help.append(kHelpTextColumn - tag.size(), ' ');
            help +=
                wrapped(optionHelp(option), kHelpTextColumn, kHelpWidth).substr(kHelpTextColumn);
        } else {
            help += '\n' + wrapped(optionHelp(option), kHelpTextColumn, kHelpWidth);
        }
    }
    help += '\n';
    help += wrapped("The settings " + settingsInWords() +
                        " can be kept one a line in $XDG_CONFIG_HOME/morvex/morvex.conf "
                        "(~/.config/morvex/morvex.conf); the command line wins over the file.",
                    0, kHelpWidth);
    help += wrapped(
        "Exit status: 1 when the game is quit, 2 for a mistake on the command line, the error "
        "number of a file error that stopped the game. The manual pages morvex(6) and "
        "morvex-sim(6) say more.",
        0, kHelpWidth);
    return help;
}

}  // namespace morvex
