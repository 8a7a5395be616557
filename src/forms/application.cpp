/*
 * Sets up Qt and the program-wide hooks around it, then takes the main form from showing to
 * freeing. The QApplication is made in the initialiser list, because the constructor's body
 * already works with it. The first form added becomes the main form, and its destruction clears
 * that pointer again.
 */
#include "forms/application.h"

#include "core/message_dlg.h"
#include "forms/close_requests.h"
#include "forms/control_font.h"
#include "forms/form.h"
#include "forms/message_box.h"
#include "forms/qt_settings.h"
#include "forms/qt_text.h"
#include "forms/qt_translation.h"

#include <QApplication>
#include <QLocale>

TApplication* Application = nullptr;

// Outside any namespace: the macro declares the resource's initialiser where it stands.
static void InitResources() {
    Q_INIT_RESOURCE(forms_images);
}

TApplication::TApplication(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)) {
    InitResources();
    TranslateQtFor(QLocale::system());
    KeepQtSettingsUnwritten();
    // Closing the last window does not end exec() by itself; the loop runs until it is told to
    // quit.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(ControlFont());
    SetMessageDlgHandler(ShowMessageBox);
    InstallCloseRequests();
    Application = this;
}

TApplication::~TApplication() {
    SetMessageDlgHandler(nullptr);
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    QCoreApplication::setApplicationName(ToQString(title));
}

void TApplication::AddForm(TForm* form) {
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
}

void TApplication::FormDestroyed(const TForm* form) {
    if (mainForm_ == form) {
        mainForm_ = nullptr;
    }
}

void TApplication::Run() {
    if (mainForm_ == nullptr) {
        return;
    }
    mainForm_->Show();
    // The form may be hidden again when Show() returns; the loop would then run with no main form
    // on screen.
    if (mainForm_->Visible()) {
        QApplication::exec();
    }
    mainForm_->Free();
}

void TApplication::ShowException(const std::exception& e) {
    ShowErrorBox(title_, e.what());
}
