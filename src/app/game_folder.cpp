#include "app/game_folder.h"

#include "app/unit_texts.h"
#include "core/cp1251.h"
#include "forms/select_directory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

const QString FolderKey = QStringLiteral("GameFolder");

// ~/.config/Tolvane/Tolvane.conf, or under $XDG_CONFIG_HOME: where QSettings keeps a user's
// settings for the organisation and application "Tolvane", named here so that it can be
// checked before QSettings opens it.
QString SettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tolvane/Tolvane.conf");
}

// QSettings opens its file with a blocking open and reads it whole: a FIFO there would hold
// the start before any window, a link to a device would be read. It is given only a regular
// file, or none at all, which it makes by renaming a new file into place.
bool SettingsFileUsable(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        return S_ISREG(st.st_mode);
    }
    // A dangling link is left alone: what it points at is not ours to make.
    return errno == ENOENT && ::lstat(name.constData(), &st) != 0;
}

bool Exists(const std::string& path) {
    // Not followed: a dangling link still names the file the program uses.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute, lexically clean form of path, without a trailing separator; the working
// folder's bytes come from getcwd, so nothing is decoded.
std::filesystem::path Absolute(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored).lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        absolute = absolute.parent_path();
    }
    return absolute;
}

} // namespace

bool HoldsGameFiles(const std::string& folder) {
    return Exists(folder + "/" + JournalFileName) || Exists(folder + "/" + DataFileName);
}

std::string FolderOfPlace(const std::string& place, std::string& error) {
    struct stat st {};
    if (place.empty() || ::stat(place.c_str(), &st) != 0) {
        error = "Нет такой папки или файла: " + place;
        return {};
    }
    const std::filesystem::path absolute = Absolute(place);
    if (S_ISDIR(st.st_mode)) {
        return absolute.string();
    }
    const std::string name = absolute.filename().string();
    if (name == JournalFileName || name == DataFileName) {
        // The folder the name stands in, not where a symbolic link leads.
        return absolute.parent_path().string();
    }
    error = "Это не папка игры и не файл JOURNAL.HTM или TOLVANE.DAT: " + place;
    return {};
}

std::string WorkingFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

std::string RememberedGameFolder() {
    const QString path = SettingsPath();
    if (!SettingsFileUsable(path)) {
        return {};
    }
    // A name kept as text comes back as its UTF-8 bytes, one kept as bytes as those bytes.
    return QSettings(path, QSettings::NativeFormat).value(FolderKey).toByteArray().toStdString();
}

void RememberGameFolder(const std::string& folder) {
    const QString path = SettingsPath();
    if (!SettingsFileUsable(path)) {
        return;
    }
    QSettings settings(path, QSettings::NativeFormat);
    const QByteArray bytes = QByteArray::fromStdString(folder);
    const QString text = QString::fromUtf8(bytes);
    // A UTF-8 name is kept as text, readable and as earlier versions kept it; any other as
    // its bytes ("@ByteArray(...)"), since as text it would come back as another name.
    if (text.toUtf8() == bytes) {
        settings.setValue(FolderKey, text);
    } else {
        settings.setValue(FolderKey, bytes);
    }
    settings.sync();
}

std::string FolderWithoutPlace() {
    const std::string working = WorkingFolder();
    if (!working.empty() && HoldsGameFiles(working)) {
        return working;
    }
    const std::string remembered = RememberedGameFolder();
    if (!remembered.empty() && IsFolder(remembered) && HoldsGameFiles(remembered)) {
        return remembered;
    }
    // The chooser speaks text: a folder whose name is not UTF-8 cannot be offered or chosen
    // there, only given as PLACE or started in.
    const QString chosen = SelectDirectory(
        Cp1251("Выберите папку игры"),
        remembered.empty() ? QDir::homePath() : QFile::decodeName(remembered.c_str()));
    return chosen.isEmpty() ? std::string() : QFile::encodeName(chosen).toStdString();
}
