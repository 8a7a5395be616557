#include "forms/qt_settings.h"

#include <QSettings>
#include <QString>

void KeepQtSettingsUnwritten() {
    // QSettings makes the folder of a file before it writes one, and no folder can be made
    // at a device's name, not even by root; the write then fails quietly and reading finds
    // nothing. Qt's dialogs use the default (native) format, set nowhere else in the program.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}
