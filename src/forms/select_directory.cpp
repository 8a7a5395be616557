/*
 * Asks for a folder through the installed handler if there is one, otherwise through Qt's own
 * dialog. The handler lives in a function-local static, empty until SetSelectDirectoryHandler
 * fills it.
 */
#include "forms/select_directory.h"

#include "forms/qt_text.h"

#include <QFileDialog>

#include <utility>

namespace {

SelectDirectoryHandler& Handler() {
    static SelectDirectoryHandler handler;
    return handler;
}

} // namespace

QString SelectDirectory(const std::string& caption, const QString& start) {
    if (Handler()) {
        return Handler()(caption, start);
    }
    return QFileDialog::getExistingDirectory(nullptr, ToQString(caption), start,
                                             QFileDialog::ShowDirsOnly);
}

SelectDirectoryHandler SetSelectDirectoryHandler(SelectDirectoryHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}
