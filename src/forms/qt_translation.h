#pragma once

class QLocale;
class QTranslator;

// Qt's own texts (its choosers and their questions, the standard buttons, the command line's
// errors) are Russian under a Russian locale, like the program's own; under any other locale
// they stay Qt's built-in English, so that no box mixes a third language with ours.

// Whether locale's language is Russian: "ru", "ru_RU", "ru_RU.UTF-8" are; "C", "POSIX" and
// "en_*" are not.
bool IsRussianLocale(const QLocale& locale);

// Loads Qt's Russian translation (qtbase_ru from Qt's translations folder) into translator.
// Needs no application object. False, and nothing loaded, when the file is not there.
bool LoadQtRussian(QTranslator& translator);

// Gives the application object (which must exist) Qt's texts for locale, in place of what an
// earlier call gave it. Returns whether Qt's texts are Russian from now on: false under any
// other locale, and where the translation is missing.
bool TranslateQtFor(const QLocale& locale);

// What the last TranslateQtFor made of Qt's texts; our boxes' captions and keys follow it.
bool QtTextsRussian();
