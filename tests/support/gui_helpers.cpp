/*
 * Drives widgets from a test while a modal window may be blocking it. AnswerModal returns at once
 * and leaves a timer running, so it must be called before the code that opens the window, whose
 * own event loop then fires the timer. AnswerMessageBox goes through it to ClickMessageBoxButton.
 */
#include "support/gui_helpers.h"
#include "forms/qt_translation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

void AnswerModal(std::function<void(QWidget* modal)> action, int timeoutMs) {
    auto* poller = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    poller->setInterval(10);
    QObject::connect(poller, &QTimer::timeout, poller, [poller, clock, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && clock->elapsed() < timeoutMs) {
            return;
        }
        // Stopped before action runs: action may spin another event loop, and a further tick would
        // use the deleted clock. deleteLater, because this lambda belongs to the poller's own
        // connection.
        poller->stop();
        poller->deleteLater();
        delete clock;
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window appeared within " << timeoutMs << " ms";
            return;
        }
        action(modal);
    });
    poller->start();
}

void ClickMessageBoxButton(QWidget* modal, const QString& text) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        ADD_FAILURE() << "the modal window is no message box";
        return;
    }
    for (QAbstractButton* button : box->buttons()) {
        // Drops the mnemonic mark from a copy of the caption, so "&Yes" matches "Yes".
        if (button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "the message box has no button " << text.toStdString();
}

void AnswerMessageBox(const QString& buttonText, int timeoutMs) {
    AnswerModal([buttonText](QWidget* modal) { ClickMessageBoxButton(modal, buttonText); },
                timeoutMs);
}

void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QString character(text[i]);
        // A character beyond U+FFFF takes two QChars: U+1F600 is D83D DE00, sent as one key press,
        // with i moved past both.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            character += text[++i];
        }
        // Key code 0 leaves the text alone to carry the character.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

QtTextsOf::QtTextsOf(const QLocale& locale) : russian_(TranslateQtFor(locale)) {}

QtTextsOf::~QtTextsOf() {
    TranslateQtFor(QLocale::c());
}
