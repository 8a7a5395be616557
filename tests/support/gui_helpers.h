#pragma once

#include <QLocale>
#include <QString>

#include <functional>

class QWidget;

// Runs action on the modal window once it is shown: polls for
// QApplication::activeModalWidget(), since a zero-delay timer fires before a modal box has
// opened. Fails the running test when none appears within timeoutMs.
void AnswerModal(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);

// Clicks the button with this text ("Yes", "No", "OK") in a message box. Fails the test when
// modal is no message box or holds no such button.
void ClickMessageBoxButton(QWidget* modal, const QString& text);

// Answers the next message box by clicking the button with this text.
void AnswerMessageBox(const QString& buttonText, int timeoutMs = 5000);

// Types text into widget one character at a time, any script; '\n' is the Return key.
void TypeText(QWidget* widget, const QString& text);

// Qt's texts for locale (TranslateQtFor) for as long as it lives, then those of the C locale
// again, which the tests expect everywhere else.
class QtTextsOf {
public:
    explicit QtTextsOf(const QLocale& locale);
    ~QtTextsOf();
    QtTextsOf(const QtTextsOf&) = delete;
    QtTextsOf& operator=(const QtTextsOf&) = delete;
    bool Russian() const { return russian_; } // what TranslateQtFor said

private:
    bool russian_;
};
