/*
 * Keeps at most one Russian translator installed in the application, held by a function-local
 * pointer that also serves as the answer to QtTextsRussian.
 */
#include "forms/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Installed into the application for as long as it is in force; empty: Qt's English.
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool IsRussianLocale(const QLocale& locale) {
    return locale.language() == QLocale::Russian;
}

bool LoadQtRussian(QTranslator& translator) {
    return translator.load(QStringLiteral("qtbase_ru"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool TranslateQtFor(const QLocale& locale) {
    std::unique_ptr<QTranslator>& installed = Installed();
    // The old translator leaves the application before it is deleted, and before the locale is
    // looked at, so a change to another locale falls back to English.
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (!IsRussianLocale(locale)) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    // On failure the local pointer deletes the translator and Installed() stays empty.
    if (!LoadQtRussian(*translator) || !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    installed = std::move(translator);
    return true;
}

bool QtTextsRussian() {
    return Installed() != nullptr;
}
