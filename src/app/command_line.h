#pragma once

#include <optional>
#include <string>

class QLocale;

// What the command line asks for. PLACE is the game's folder, or a JOURNAL.HTM or
// TOLVANE.DAT inside it; --help and --version are answered without a window.
struct CommandLine {
    std::optional<std::string> place; // its bytes as given, not yet checked

    std::optional<int> exitStatus; // set: the program ends at once with this status
};

// Parses argv, printing the help, the version or a usage error itself, Qt's part of an error
// in the language of locale (the system's when not given). Qt's own options (-style,
// -platform, -display with their values, -reverse) are taken and left in argv for the
// application object. Needs no application object and no display.
CommandLine ParseCommandLine(int argc, char** argv);
CommandLine ParseCommandLine(int argc, char** argv, const QLocale& locale);
