// The main of every GUI test program: the real application object, so that the font and the
// real message boxes are in place, on the offscreen platform unless told otherwise.

#include "forms/application.h"
#include "forms/qt_translation.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLocale>
#include <QtGlobal>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    // The tests expect Qt's texts of the C locale whatever locale they run under; those that
    // look at the Russian ones ask for them.
    TranslateQtFor(QLocale::c());
    return RUN_ALL_TESTS();
}
