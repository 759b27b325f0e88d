// SPDX-License-Identifier: GPL-2.0-or-later
#include "manpage/man_page.h"

#include "hosts/shared/option_table.h"

namespace morvex::manpage {

namespace {

// Turns the option table into man macro text. fillTemplate walks the template line by line and
// swaps a placeholder line for the result of synopsisSection, optionsSection or settingsList,
// which take their pieces from tag, words, bold and italic. Text is escaped by roffText before the
// font marks go round it; the other way round, the backslashes of \fB and \fR would be escaped too
// and print as text.
std::string bold(std::string_view text) {
    return "\\fB" + roffText(text) + "\\fR";
}
std::string italic(std::string_view text) {
    return "\\fI" + roffText(text) + "\\fR";
}

// A setting's words each in bold, between bars: "\fBfit\fR|\fBinteger\fR".
std::string words(const SettingValues& values) {
    std::string out;
    for (size_t i = 0; i < values.wordCount(); ++i)
        out += (i > 0 ? "|" : "") + bold(values.words[i]);
    return out;
}

// The option with its value, in the fonts of a manual page.
std::string tag(const OptionSpec& option) {
    std::string out = bold("--" + std::string(option.name));
    // Fixed words win over a placeholder: a setting that has them lists them, and one without
    // shows optionValueText in italics. A setting that takes no value is just its name.
    if (option.role == OptionRole::Setting) {
        if (option.value == OptionValue::None) return out;
        if (option.setting.wordCount() > 0) return out + " " + words(option.setting);
        return out + " " + italic(optionValueText(option));
    }
    if (option.value == OptionValue::Optional) return out + " [" + italic(option.valueName) + "]";
    if (option.value == OptionValue::Needed) return out + " " + italic(option.valueName);
    return out;
}

}  // namespace

std::string roffText(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A sentence's end starts a new line, and roff then puts its wider space after it.
        if (c == ' ' && i > 0 && (text[i - 1] == '.' || text[i - 1] == '?' || text[i - 1] == '!')) {
            // The break replaces the space. A stop with no space after it, as in "0..100" or
            // "a.b", breaks nothing.
            out += '\n';
            lineStart = true;
            continue;
        }
        // \& prints nothing, but it keeps roff from taking the line as a request. The breaks made
        // above need it as well: "One. .Two?" becomes "One." and then "\&.Two?".
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        lineStart = false;
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // A bare hyphen may be printed as a typographic one; \- keeps option names in a form
            // that can be copied into a shell.
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string synopsisSection() {
    std::string out = ".B morvex\n";
    std::string pending;
    for (const OptionSpec& option : desktopOptions()) {
        // A group can be closed only once the next option is known not to join it. So --record
        // FILE waits in pending, --replay FILE is added with a bar, and the option after them
        // writes out "[--record FILE | --replay FILE]".
        if (option.orWithPrevious) {
            pending += " | " + tag(option);
            continue;
        }
        if (!pending.empty()) out += "[" + pending + "]\n";
        pending = tag(option);
    }
    // No later option closes the last group, so it is written here.
    if (!pending.empty()) out += "[" + pending + "]\n";
    return out;
}

std::string optionsSection() {
    std::string out;
    for (const OptionSpec& option : desktopOptions()) {
        // .TP takes the next line as the hanging tag and the text after it as the indented
        // paragraph, so the tag needs a line to itself.
        out += ".TP\n" + tag(option) + "\n" + roffText(optionHelp(option)) + "\n";
        if (!option.more.empty()) out += roffText(option.more) + "\n";
    }
    return out;
}

std::string settingsList() {
    const auto item = [](const OptionSpec& option) {
        return bold(option.name) + " = " +
               (option.setting.wordCount() > 0 ? words(option.setting)
                                               : italic(optionValueText(option)));
    };
    // The namespace must be spelled out: a plain settingsList would find this function, which
    // takes no arguments.
    return morvex::settingsList({item, ",\n", "\nand\n", ".\n"});
}

std::string fillTemplate(std::string_view page, std::string_view version) {
    std::string out;
    while (!page.empty()) {
        const size_t end = page.find('\n');
        std::string line(page.substr(0, end));
        // Without a final line break, the rest of the page is the last line and the view becomes
        // empty, which ends the loop.
        page = end == std::string_view::npos ? std::string_view{} : page.substr(end + 1);
        if (line == "@SYNOPSIS@") {
            out += synopsisSection();
        } else if (line == "@OPTIONS@") {
            out += optionsSection();
        } else if (line == "@SETTINGS@") {
            out += settingsList();
        } else {
            // The search starts from the front of the line after each replacement, so the version
            // must not contain @VERSION@ itself. The 9 is that placeholder's length.
            for (size_t at; (at = line.find("@VERSION@")) != std::string::npos;)
                line.replace(at, 9, version);
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace morvex::manpage
