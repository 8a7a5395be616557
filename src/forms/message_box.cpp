#include "forms/message_box.h"

#include "core/cp1251.h"
#include "forms/qt_text.h"
#include "forms/qt_translation.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Qt names a letter's key by its capital's code point.
constexpr int KeyCyrillicDe = 0x0414; // Д
constexpr int KeyCyrillicEn = 0x041D; // Н, on the key of Y
constexpr int KeyCyrillicTe = 0x0422; // Т, on the key of N

// The standard buttons' labels as Qt's platform theme gives them, in Qt's translation where
// one is installed.
QString QtButtonText(const char* english) {
    return QCoreApplication::translate("QPlatformTheme", english);
}

// The confirmation box answers by the letters of its labels, as the platform's boxes do. With
// English labels Y and N answer, also on a Russian keyboard layout, where the same keys give Н
// and Т. With Russian ones Д and Н answer, and Y and N still do for whoever types Latin.
class ConfirmationBox : public QMessageBox {
public:
    ConfirmationBox(TMsgDlgBtn defaultButton, bool russian) : russian_(russian) {
        yes_ = addButton(QtButtonText("&Yes"), QMessageBox::YesRole);
        no_ = addButton(QtButtonText("&No"), QMessageBox::NoRole);
        setDefaultButton(defaultButton == mbNo ? no_ : yes_);
        setEscapeButton(no_);
    }
    bool Answered() const { return clickedButton() == yes_; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
            if (QPushButton* answer = AnswerOfKey(event->key())) {
                answer->animateClick();
                return;
            }
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    QPushButton* AnswerOfKey(int key) const {
        if (key == Qt::Key_Y || key == (russian_ ? KeyCyrillicDe : KeyCyrillicEn)) {
            return yes_;
        }
        if (key == Qt::Key_N || key == (russian_ ? KeyCyrillicEn : KeyCyrillicTe)) {
            return no_;
        }
        return nullptr;
    }

    bool russian_;
    QPushButton* yes_;
    QPushButton* no_;
};

} // namespace

int ShowMessageBox(const std::string& text, TMsgDlgType type, TMsgDlgBtn defaultButton) {
    const bool russian = QtTextsRussian();
    if (type == mtError) {
        ShowErrorBox(russian ? Cp1251("Ошибка") : "Error", text);
        return mrOk;
    }
    ConfirmationBox box(defaultButton, russian);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(russian ? QString::fromUtf8("Подтверждение") : QStringLiteral("Confirm"));
    box.exec();
    return box.Answered() ? mrYes : mrNo;
}

void ShowErrorBox(const std::string& caption, const std::string& message) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(message));
    QPushButton* ok = box.addButton(QtButtonText("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}
