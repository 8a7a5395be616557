#pragma once

#include <QWidget>

class TForm;

// The top-level widget of a TForm: routes closing, the dialog keys and the window manager's
// moves and state changes to the form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {}
    void Detach() { form_ = nullptr; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TForm* form_;
};
