#pragma once

#include <QWidget>

class TForm;

// The top-level widget of a TForm: routes closing and the dialog keys to the form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {}
    void Detach() { form_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TForm* form_;
};
