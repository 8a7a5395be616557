#pragma once

// Answers every message box shown while it lives, in turn, with the next of the answers it
// was given ("Yes", "No", "OK", or "<enter>" for the key), and records each box's text. A box
// beyond the answers is closed with its last button and recorded, so that a test sees it in
// Texts().

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

class BoxAnswers {
public:
    explicit BoxAnswers(std::deque<std::string> answers) : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerShownBox(); });
        timer_.start(10);
    }
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

    // The texts of the boxes answered so far, as UTF-8.
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    void AnswerShownBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        texts_.push_back(box->text().toStdString());
        const QString answer =
            answers_.empty() ? QString() : QString::fromStdString(answers_.front());
        if (!answers_.empty()) {
            answers_.pop_front();
        }
        if (answer == "<enter>") {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove('&') == answer) {
                button->click();
                return;
            }
        }
        box->buttons().last()->click();
    }

    QTimer timer_;
    std::deque<std::string> answers_;
    std::vector<std::string> texts_;
};
