/*
 * Routes the save question either to an installed handler or to Qt's chooser, converting captions
 * and file names separately for the latter.
 */
#include "forms/file_dialog.h"

#include "forms/qt_text.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

namespace {

// Built on first use, so it is ready even for a call made during static initialisation.
SaveFileHandler& Handler() {
    static SaveFileHandler handler;
    return handler;
}

} // namespace

std::string SaveFileDialog(const std::string& caption, const std::string& proposedPath,
                           const std::string& filter) {
    if (Handler()) {
        return Handler()(caption, proposedPath, filter);
    }
    const QString chosen = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), ToQString(caption), QFile::decodeName(proposedPath.c_str()),
        ToQString(filter), nullptr, QFileDialog::DontConfirmOverwrite);
    return chosen.isEmpty() ? std::string() : QFile::encodeName(chosen).toStdString();
}

SaveFileHandler SetSaveFileHandler(SaveFileHandler handler) {
    // Moved out before the slot is overwritten, so that the caller can put it back later.
    SaveFileHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}
