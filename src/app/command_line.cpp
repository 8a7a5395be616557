#include "app/command_line.h"
#include "forms/qt_translation.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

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
    "  -v, --version  показать версию и выйти\n"
    "\n"
    "Параметры Qt -style СТИЛЬ, -platform ПЛАТФОРМА, -display ДИСПЛЕЙ и -reverse\n"
    "передаются Qt.\n";

// Qt's options that QApplication takes out of the command line itself; the ones with a value
// take the next word, whatever it is, unless given as "-style=fusion".
const char* const QtValueOptions[] = {"style", "platform", "display"};
const char* const QtFlagOptions[] = {"reverse"};

// Whether word names one of Qt's options that take the next word as their value, with one
// dash or two, as Qt reads them.
bool TakesNextWord(std::string_view word) {
    if (word.starts_with("--")) {
        word.remove_prefix(2);
    } else if (word.starts_with('-')) {
        word.remove_prefix(1);
    } else {
        return false;
    }
    for (const char* name : QtValueOptions) {
        if (word == name) {
            return true;
        }
    }
    return false;
}

// QCommandLineParser says its errors in Qt's English, as no application object exists yet to
// translate them; they are put into the user's language here with Qt's own translation.
QString InUsersLanguage(const QString& error, const QLocale& locale) {
    QTranslator translator;
    if (!IsRussianLocale(locale) || !LoadQtRussian(translator)) {
        return error;
    }
    static const char* const Errors[] = {"Unknown option '%1'.", "Unknown options: %1.",
                                         "Missing value after '%1'.",
                                         "Unexpected value after '%1'."};
    for (const char* english : Errors) {
        const QString pattern = QString::fromLatin1(english);
        const qsizetype at = pattern.indexOf(QStringLiteral("%1"));
        const QString before = pattern.left(at);
        const QString after = pattern.mid(at + 2);
        if (error.size() < before.size() + after.size() || !error.startsWith(before) ||
            !error.endsWith(after)) {
            continue;
        }
        const QString translated = translator.translate("QCommandLineParser", english);
        if (translated.isEmpty()) {
            return error;
        }
        return translated.arg(
            error.mid(before.size(), error.size() - before.size() - after.size()));
    }
    return error;
}

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    return ParseCommandLine(argc, argv, QLocale::system());
}

CommandLine ParseCommandLine(int argc, char** argv, const QLocale& locale) {
    // The parser sees text, but a PLACE must stay the bytes it was given: a folder's name need
    // not be UTF-8. The words taken here are the ones the parser takes as positional: every
    // word after "--", a "-" alone, and every word not starting with '-' that is no value of
    // one of Qt's options.
    QStringList arguments;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool valueNext = false;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        const std::string_view word(argv[i]);
        if (i == 0) {
            continue;
        }
        if (valueNext) {
            valueNext = false;
        } else if (optionsEnded || word == "-" || !word.starts_with('-')) {
            positional.emplace_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else {
            valueNext = TakesNextWord(word);
        }
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    // Qt's own options are left in argv for QApplication, which acts on them.
    for (const char* name : QtValueOptions) {
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    }
    for (const char* name : QtFlagOptions) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    }
    parser.addPositionalArgument(QStringLiteral("PLACE"), QString());

    CommandLine line;
    const QString usage = QString::fromUtf8(UsageText);
    if (!parser.parse(arguments)) {
        Print(stderr, QStringLiteral("tolvane: ") + InUsersLanguage(parser.errorText(), locale) +
                          QStringLiteral("\n") + usage);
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
