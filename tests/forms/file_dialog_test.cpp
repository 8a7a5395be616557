#include "forms/file_dialog.h"
#include "forms/select_directory.h"
#include "support/gui_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

namespace {

// Without a handler Qt's chooser asks: it proposes the path, and its answer comes back.
TEST(SaveFileDialogTest, withoutHandlerQtsChooserProposesThePathAndAnswers) {
    const QTemporaryDir dir;
    const std::string proposed = dir.filePath("TOLVANE.HTML").toStdString();
    for (const bool accept : {false, true}) {
        std::string shown;
        AnswerModal([&shown, accept](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr) << "the modal window is no file chooser";
            shown = chooser->selectedFiles().value(0).toStdString();
            // QFileDialog::accept takes the typed name, as its Save button does.
            QDialog* dialog = chooser;
            accept ? dialog->accept() : dialog->reject();
        });
        const std::string answer = SaveFileDialog("Export", proposed, "HTML (*.html)");
        EXPECT_EQ(shown, proposed);
        EXPECT_EQ(answer, accept ? proposed : std::string());
    }
}

TEST(SaveFileDialogTest, handlerAnswersInsteadOfTheChooser) {
    SetSaveFileHandler([](const std::string& caption, const std::string& proposed,
                          const std::string& filter) { return caption + proposed + filter; });
    EXPECT_EQ(SaveFileDialog("a", "b", "c"), "abc");
    SetSaveFileHandler(nullptr);
}

// The two choosers the program opens, each asked without a handler.
struct ChooserCase {
    const char* name;
    std::function<void(const QString& start)> ask;
    const char* acceptEnglish; // the accepting button's label
    const char* acceptRussian;
};

void PrintTo(const ChooserCase& c, std::ostream* os) {
    *os << c.name;
}

const ChooserCase kChoosers[] = {
    {"folderChooser", [](const QString& start) { SelectDirectory("Папка игры", start); }, "&Choose",
     "&Выбрать"},
    {"exportChooser",
     [](const QString& start) {
         SaveFileDialog("Export", QDir(start).filePath("TOLVANE.HTML").toStdString(),
                        "HTML (*.html)");
     },
     "&Save", "&Сохранить"},
};

// What a chooser shows of Qt's texts; it is then closed by accept or by Cancel.
struct ChooserSeen {
    QString lookIn;
    QStringList buttons;
};

ChooserSeen AskAndClose(const ChooserCase& c, const QString& start, bool accept) {
    ChooserSeen seen;
    AnswerModal([&seen, accept](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr) << "the modal window is no file chooser";
        if (auto* label = chooser->findChild<QLabel*>(QStringLiteral("lookInLabel"))) {
            seen.lookIn = label->text();
        }
        if (auto* box = chooser->findChild<QDialogButtonBox*>()) {
            for (QAbstractButton* button : box->buttons()) {
                seen.buttons << button->text();
            }
        }
        QDialog* dialog = chooser;
        accept ? dialog->accept() : dialog->reject();
    });
    c.ask(start);
    return seen;
}

class ChooserTextsTest : public ::testing::TestWithParam<ChooserCase> {};

// Under a Russian locale Qt's choosers speak Russian; under the C locale they keep Qt's
// English.
TEST_P(ChooserTextsTest, qtsChooserSpeaksTheLocalesLanguage) {
    const ChooserCase& c = GetParam();
    const QTemporaryDir dir;
    for (const bool russian : {false, true}) {
        const QtTextsOf texts(russian ? QLocale(QStringLiteral("ru_RU.UTF-8")) : QLocale::c());
        ASSERT_EQ(texts.Russian(), russian) << "Qt's Russian translation (qtbase_ru) not there";

        const ChooserSeen seen = AskAndClose(c, dir.path(), false);

        EXPECT_EQ(seen.lookIn, russian ? QString::fromUtf8("Перейти к:") : "Look in:");
        const QString accept = QString::fromUtf8(russian ? c.acceptRussian : c.acceptEnglish);
        EXPECT_EQ(seen.buttons, (QStringList{accept, russian ? QString::fromUtf8("Отмена")
                                                             : QStringLiteral("Cancel")}));
    }
}

// Qt's chooser remembers its history in the user's "QtProject" settings, written as it
// closes; with the program's application object nothing is written, whether the chooser
// was answered or cancelled. ctest also runs this with a settings folder of its own
// (XDG_CONFIG_HOME), which must not even be made.
TEST_P(ChooserTextsTest, chooserLeavesQtsSettingsUnwritten) {
    const ChooserCase& c = GetParam();
    // Where Qt would write without the program's redirect: the folder of a user's settings it
    // took at start.
    const QString folder =
        QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QtProject"))
                      .fileName())
            .absolutePath();
    const QString file = QDir(folder).filePath(QStringLiteral("QtProject.conf"));
    const auto state = [&folder, &file] {
        QFile settings(file);
        const QByteArray bytes = settings.open(QIODevice::ReadOnly) ? settings.readAll() : "";
        return QStringList{QDir(folder).exists() ? "folder" : "no folder",
                           QFileInfo::exists(file) ? "file" : "no file",
                           QFileInfo(file).lastModified().toString(Qt::ISODateWithMs),
                           QString::fromLatin1(bytes.toHex())};
    };
    const QStringList before = state();
    const QTemporaryDir dir;

    AskAndClose(c, dir.path(), true);
    AskAndClose(c, dir.path(), false);

    EXPECT_EQ(state(), before) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Choosers, ChooserTextsTest, ::testing::ValuesIn(kChoosers),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
