#include "app/command_line.h"
#include "app/game_folder.h"
#include "app/main_form.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/application.h"
#include "forms/platform_choice.h"
#include "forms/qt_text.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// Qt aborts when the window system it was told to use cannot be reached (QT_QPA_PLATFORM=xcb
// with no X server). A refusal has been said on standard error before its box is tried, so
// such a failure ends the program with the refusal's status, without Qt's advice to
// reinstall.
void EndRefusalQuietly(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) {
        std::_Exit(2);
    }
}

// A place the program cannot work in: said on standard error and, where a window can be
// shown, in an error box. Nothing is written. message: UTF-8, a folder's own bytes in it.
int RefusePlace(const std::string& message, std::unique_ptr<TApplication>& application, int& argc,
                char** argv) {
    std::fprintf(stderr, "tolvane: %s\n", message.c_str());
    std::fflush(stderr);
    if (application == nullptr && WindowSystemNamed()) {
        const QtMessageHandler previous = qInstallMessageHandler(EndRefusalQuietly);
        application = std::make_unique<TApplication>(argc, argv);
        qInstallMessageHandler(previous);
        Application->SetTitle("Tolvane");
    }
    if (application != nullptr) {
        MessageDlg(FromQString(QString::fromUtf8(message)), mtError);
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
    std::string folder;
    if (line.place) {
        std::string error;
        folder = FolderOfPlace(*line.place, error);
        if (folder.empty()) {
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
        if (!folder.empty() && folder != WorkingFolder()) {
            if (::chdir(folder.c_str()) != 0) {
                const int error = errno;
                return RefusePlace("Не могу работать в папке игры: " + folder + ": " +
                                       std::strerror(error),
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
