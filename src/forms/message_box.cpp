#include "forms/message_box.h"

#include "forms/qt_text.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Qt names a letter's key by its capital's code point.
constexpr int KeyCyrillicEn = 0x041D; // Н, on the key of Y
constexpr int KeyCyrillicTe = 0x0422; // Т, on the key of N

// The confirmation box answers Y and N, as the platform's boxes do; also with a Russian
// keyboard layout, where the same keys give Н and Т.
class ConfirmationBox : public QMessageBox {
public:
    explicit ConfirmationBox(TMsgDlgBtn defaultButton) {
        yes_ = addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        no_ = addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        setDefaultButton(defaultButton == mbNo ? no_ : yes_);
        setEscapeButton(no_);
    }
    bool Answered() const { return clickedButton() == yes_; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier) {
            switch (event->key()) {
            case Qt::Key_Y:
            case KeyCyrillicEn:
                yes_->animateClick();
                return;
            case Qt::Key_N:
            case KeyCyrillicTe:
                no_->animateClick();
                return;
            default:
                break;
            }
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    QPushButton* yes_;
    QPushButton* no_;
};

} // namespace

int ShowMessageBox(const std::string& text, TMsgDlgType type, TMsgDlgBtn defaultButton) {
    if (type == mtError) {
        ShowErrorBox("Error", text);
        return mrOk;
    }
    ConfirmationBox box(defaultButton);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Confirm"));
    box.exec();
    return box.Answered() ? mrYes : mrNo;
}

void ShowErrorBox(const std::string& caption, const std::string& message) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(message));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}
