#include "forms/form.h"

#include "core/message_dlg.h"
#include "forms/application.h"
#include "forms/bit_btn.h"
#include "forms/dispatch.h"
#include "forms/form_window.h"
#include "forms/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <algorithm>

namespace {

TBitBtn* FindKindButton(const TWinControl& container, TBitBtnKind kind) {
    for (TControl* control : container.Controls()) {
        if (auto* button = dynamic_cast<TBitBtn*>(control)) {
            if (button->Kind() == kind && button->Widget()->isEnabled() &&
                button->Widget()->isVisible()) {
                return button;
            }
        } else if (auto* inner = dynamic_cast<TWinControl*>(control)) {
            if (TBitBtn* found = FindKindButton(*inner, kind)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

void FormWindow::closeEvent(QCloseEvent* event) {
    if (form_ == nullptr || form_->QueryClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    if (form_ != nullptr && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            form_->PressKindButton(bkOK);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            form_->PressKindButton(bkCancel);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

TForm::TForm() : TWinControl(nullptr, new FormWindow(this)) {
    Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    ApplyWindowFlags();
}

TForm::~TForm() {
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
    Window()->Detach();
    if (Application != nullptr) {
        Application->FormDestroyed(this);
    }
}

void TForm::Free() {
    Raise(OnDestroy, this);
    delete this;
}

FormWindow* TForm::Window() const {
    return static_cast<FormWindow*>(Widget());
}

void TForm::SetCaption(const std::string& caption) {
    Widget()->setWindowTitle(ToQString(caption));
}

std::string TForm::Caption() const {
    return FromQString(Widget()->windowTitle());
}

void TForm::SetClientSize(int width, int height) {
    Widget()->setFixedSize(width, height);
}

void TForm::SetPosition(int left, int top) {
    Widget()->move(left, top);
}

int TForm::Left() const {
    return Widget()->frameGeometry().left();
}
int TForm::Top() const {
    return Widget()->frameGeometry().top();
}
int TForm::Width() const {
    return Widget()->frameGeometry().width();
}
int TForm::Height() const {
    return Widget()->frameGeometry().height();
}

void TForm::SetBorderStyle(TFormBorderStyle style, int borderIcons) {
    borderStyle_ = style;
    borderIcons_ = borderIcons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags |= borderStyle_ == bsToolWindow ? Qt::Tool : Qt::Window;
    if ((borderIcons_ & biSystemMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderStyle_ == bsSingle) {
            if ((borderIcons_ & biMinimize) != 0) {
                flags |= Qt::WindowMinimizeButtonHint;
            }
            if ((borderIcons_ & biMaximize) != 0) {
                flags |= Qt::WindowMaximizeButtonHint;
            }
        }
    }
    const bool visible = Widget()->isVisible();
    Widget()->setWindowFlags(flags);
    if (visible) {
        Widget()->show();
    }
}

void TForm::SetColor(TColor color) {
    QPalette palette = Widget()->palette();
    const QPalette standard = QApplication::palette();
    palette.setBrush(QPalette::Window, color == clWindow ? standard.base() : standard.button());
    Widget()->setPalette(palette);
    Widget()->setAutoFillBackground(true);
}

void TForm::SetShowHint(bool show) {
    showHint_ = show;
    ShowHints(show);
}

void TForm::SetIcon(const QIcon& icon) {
    Widget()->setWindowIcon(icon);
}

void TForm::SetActiveControl(TControl* control) {
    activeControl_ = control;
    if (control != nullptr && Widget()->isVisible()) {
        control->SetFocus();
    }
}

bool TForm::Visible() const {
    return Widget()->isVisible();
}

void TForm::Activate() {
    ApplyTabOrder();
    Widget()->show();
    if (placement_ == poMainFormCenter) {
        CentreOverMainForm(); // the frame's size is known only once the window is shown
    }
    Widget()->raise();
    Widget()->activateWindow();
    if (activeControl_ != nullptr) {
        activeControl_->SetFocus();
    }
}

void TForm::CentreOverMainForm() {
    const TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    if (main == nullptr || main == this) {
        return;
    }
    const int left = main->Left() + (main->Width() - Width()) / 2;
    const int top = main->Top() + (main->Height() - Height()) / 2;
    SetPosition(std::max(left, 0), std::max(top, 0));
}

void TForm::Show() {
    Activate();
}

void TForm::Close() {
    Widget()->close();
}

bool TForm::QueryClose() {
    TCloseAction action = caHide;
    const bool handled = Dispatch([this, &action] {
        if (OnClose) {
            OnClose(this, action);
        }
    });
    if (!handled || action == caNone) {
        return false;
    }
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
    if (Application != nullptr && Application->MainForm() == this) {
        QCoreApplication::quit();
    }
    return true;
}

int TForm::ShowModal() {
    modalResult_ = mrNone;
    QWidget* window = Widget();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    Activate();
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    window->hide();
    window->setWindowModality(Qt::NonModal);
    if (modalResult_ == mrNone) {
        modalResult_ = mrCancel;
    }
    return modalResult_;
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    if (result == mrNone || modalLoop_ == nullptr) {
        return;
    }
    // Ending a modal run is a close like any other: OnClose may keep the window open.
    if (QueryClose()) {
        modalLoop_->quit();
    } else {
        modalResult_ = mrNone;
    }
}

void TForm::PressKindButton(int kind) {
    if (TBitBtn* button = FindKindButton(*this, static_cast<TBitBtnKind>(kind))) {
        button->Click();
    }
}
