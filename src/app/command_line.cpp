#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const UsageText =
    "Использование: tolvane [ПАПКА | ПАПКА/JOURNAL.HTM | ПАПКА/TOLVANE.DAT]\n"
    "\n"
    "Книга квестов для журнала игры JOURNAL.HTM. Tolvane работает в папке игры:\n"
    "в указанной, в текущей, если в ней есть JOURNAL.HTM или TOLVANE.DAT, иначе\n"
    "в папке, выбранной в прошлый раз, или спрашивает её.\n"
    "\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  -v, --version  показать версию и выйти\n";

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    // The parser sees text, but a PLACE must stay the bytes it was given: a folder's name need
    // not be UTF-8. The words taken here are the ones the parser takes as positional: every
    // word after "--", a "-" alone, and every word not starting with '-'.
    QStringList arguments;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        const std::string_view word(argv[i]);
        if (i == 0) {
            continue;
        }
        if (optionsEnded || word == "-" || !word.starts_with('-')) {
            positional.emplace_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        }
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("PLACE"), QString());

    CommandLine line;
    const QString usage = QString::fromUtf8(UsageText);
    if (!parser.parse(arguments)) {
        Print(stderr,
              QStringLiteral("tolvane: ") + parser.errorText() + QStringLiteral("\n") + usage);
        line.exitStatus = 2;
        return line;
    }
    if (parser.isSet(help)) {
        Print(stdout, usage);
        line.exitStatus = 0;
        return line;
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("tolvane " TOLVANE_VERSION "\n"));
        line.exitStatus = 0;
        return line;
    }
    const QStringList places = parser.positionalArguments();
    if (places.size() > 1) {
        Print(stderr,
              QString::fromUtf8("tolvane: укажите не больше одной папки или файла\n") + usage);
        line.exitStatus = 2;
        return line;
    }
    if (!places.isEmpty() && !positional.empty()) {
        line.place = positional.front();
    }
    return line;
}
