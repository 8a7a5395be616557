#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class TForm;

// The program's application object: the QApplication with Qt's texts in the locale's language
// and Qt's own settings unwritten, the font every control uses, and the real message boxes
// behind MessageDlg.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void SetTitle(const std::string& title);
    std::string Title() const { return title_; }

    // Creates the form; the first one created is the main form.
    template <class F> void CreateForm(F*& form) {
        form = new F();
        AddForm(form);
    }
    TForm* MainForm() const { return mainForm_; }
    // Called by every form as it is destroyed, so that no freed main form is kept.
    void FormDestroyed(const TForm* form);

    // Shows the main form, runs the event loop until it has closed, then Free()s it.
    void Run();

    // The standard exception box: the error icon, the title as caption, the message.
    void ShowException(const std::exception& e);

private:
    void AddForm(TForm* form);

    std::unique_ptr<QApplication> app_;
    std::string title_;
    TForm* mainForm_ = nullptr;
};

extern TApplication* Application;
