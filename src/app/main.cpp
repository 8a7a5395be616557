#include "app/command_line.h"
#include "app/game_folder.h"
#include "app/main_form.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/application.h"
#include "forms/platform_choice.h"
#include "forms/qt_text.h"

#include <QDir>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// A place the program cannot work in: said on standard error and, where a window can be
// shown, in an error box. Nothing is written.
int RefusePlace(const QString& message, std::unique_ptr<TApplication>& application, int& argc,
                char** argv) {
    std::fprintf(stderr, "tolvane: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (application == nullptr && WindowSystemNamed()) {
        application = std::make_unique<TApplication>(argc, argv);
        Application->SetTitle("Tolvane");
    }
    if (application != nullptr) {
        MessageDlg(FromQString(message), mtError);
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.exitStatus) {
        return *line.exitStatus;
    }
    std::unique_ptr<TApplication> application;
    QString folder;
    if (line.place) {
        QString error;
        folder = FolderOfPlace(*line.place, error);
        if (folder.isEmpty()) {
            return RefusePlace(error, application, argc, argv);
        }
    }
    PreferX11Platform();
    application = std::make_unique<TApplication>(argc, argv);
    try {
        Application->SetTitle("Tolvane");
        QGuiApplication::setDesktopFileName(QStringLiteral(TOLVANE_APP_ID));
        if (!line.place) {
            folder = FolderWithoutPlace(); // empty: the working folder stays
        }
        if (!folder.isEmpty() && folder != QDir::currentPath()) {
            if (!QDir::setCurrent(folder)) {
                const int error = errno;
                return RefusePlace(QString::fromUtf8("Не могу работать в папке игры: ") + folder +
                                       QStringLiteral(": ") +
                                       QString::fromLocal8Bit(std::strerror(error)),
                                   application, argc, argv);
            }
            if (folder != RememberedGameFolder()) {
                RememberGameFolder(folder);
            }
        }
        Application->CreateForm(MainFrom);
        Application->Run();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
