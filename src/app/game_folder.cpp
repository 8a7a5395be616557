#include "app/game_folder.h"

#include "app/unit_texts.h"
#include "core/cp1251.h"
#include "forms/select_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString JournalName = QString::fromStdString(JournalFileName);
const QString DataName = QString::fromStdString(DataFileName);
const QString FolderKey = QStringLiteral("GameFolder");

// ~/.config/Tolvane/Tolvane.conf, or under $XDG_CONFIG_HOME.
class GameSettings : public QSettings {
public:
    GameSettings()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tolvane"),
                    QStringLiteral("Tolvane")) {}
};

bool Exists(const QString& path) {
    // exists() follows symbolic links; a dangling link still names the file the program uses.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool HoldsGameFiles(const QString& folder) {
    const QDir dir(folder);
    return Exists(dir.filePath(JournalName)) || Exists(dir.filePath(DataName));
}

QString FolderOfPlace(const QString& place, QString& error) {
    const QFileInfo info(place);
    if (place.isEmpty() || !info.exists()) {
        error = QString::fromUtf8("Нет такой папки или файла: ") + place;
        return {};
    }
    if (info.isDir()) {
        return info.absoluteFilePath();
    }
    if (info.fileName() == JournalName || info.fileName() == DataName) {
        // The folder the name stands in, not where a symbolic link leads.
        return info.absolutePath();
    }
    error = QString::fromUtf8("Это не папка игры и не файл JOURNAL.HTM или TOLVANE.DAT: ") + place;
    return {};
}

QString RememberedGameFolder() {
    return GameSettings().value(FolderKey).toString();
}

void RememberGameFolder(const QString& folder) {
    GameSettings settings;
    settings.setValue(FolderKey, folder);
    settings.sync();
}

QString FolderWithoutPlace() {
    if (HoldsGameFiles(QDir::currentPath())) {
        return QDir::currentPath();
    }
    const QString remembered = RememberedGameFolder();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir() && HoldsGameFiles(remembered)) {
        return remembered;
    }
    return SelectDirectory(Cp1251("Выберите папку игры"),
                           remembered.isEmpty() ? QDir::homePath() : remembered);
}
