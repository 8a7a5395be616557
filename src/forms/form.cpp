#include "forms/form.h"

#include "core/message_dlg.h"
#include "forms/application.h"
#include "forms/bit_btn.h"
#include "forms/control_font.h"
#include "forms/dispatch.h"
#include "forms/form_window.h"
#include "forms/qt_text.h"
#include "forms/window_place.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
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

// Qt's Wayland title bar offers maximise even to a window of fixed size, and a maximised
// window whose buffer keeps that size is a protocol error that ends the program at once.
// There the form is not size-fixed in Qt's sense: it follows what the compositor configures,
// and goes back to its normal state at once.
bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// How long after showing a form a window manager may still be framing it.
constexpr qint64 FramingMilliseconds = 10000;

} // namespace

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::Move && form_ != nullptr) {
        form_->FramePossiblyChanged();
    }
    return QWidget::event(event);
}

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && form_ != nullptr &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
        form_->ReturnFromMaximized();
    }
    QWidget::changeEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (form_ == nullptr || form_->QueryClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad is Enter too.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (form_ != nullptr && modifiers == Qt::NoModifier) {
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
    Widget()->setFont(ControlFont());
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
    clientSize_ = QSize(width, height);
    if (OnWayland()) {
        Widget()->resize(clientSize_);
    } else {
        Widget()->setFixedSize(clientSize_);
    }
}

void TForm::SetPosition(int left, int top) {
    designedPlace_ = QPoint(left, top);
    hasDesignedPlace_ = true;
    Widget()->move(left, top);
}

void TForm::ReturnFromMaximized() {
    // Later, from the event loop: the compositor's maximised state must be answered first.
    QTimer::singleShot(0, Widget(), [window = Widget()] {
        window->setWindowState(window->windowState() &
                               ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    });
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
    // A tool window is a dialog: a window manager offers it no minimise, and keeps it over
    // the window it belongs to.
    flags |= borderStyle_ == bsToolWindow ? Qt::Dialog : Qt::Window;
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
    // Placed before it is mapped, so that the window manager takes the place with the window.
    placePending_ = true;
    Place();
    const TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    if (main != nullptr && main != this) {
        Widget()->winId(); // the native window, so that it can belong to the main one
        if (QWindow* window = Widget()->windowHandle()) {
            window->setTransientParent(main->Widget()->windowHandle());
        }
    }
    Widget()->show();
    shownAt_.start();
    Widget()->raise();
    Widget()->activateWindow();
    if (activeControl_ != nullptr) {
        activeControl_->SetFocus();
    }
}

void TForm::Place() {
    QWidget* window = Widget();
    QRect frame = window->frameGeometry();
    // Until a window manager has framed the window, its frame is its client area; the main
    // form's frame tells how much the manager is likely to add.
    const bool framed = frame != window->geometry();
    const TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    if (!framed && main != nullptr && main != this) {
        const QWidget* mainWindow = main->Widget();
        frame.setSize(frame.size() + mainWindow->frameGeometry().size() - mainWindow->size());
    }
    QPoint wanted = hasDesignedPlace_ ? designedPlace_ : frame.topLeft();
    if (placement_ == poMainFormCenter && main != nullptr && main != this) {
        wanted = {std::max(main->Left() + (main->Width() - frame.width()) / 2, 0),
                  std::max(main->Top() + (main->Height() - frame.height()) / 2, 0)};
    }
    QScreen* screen = QGuiApplication::screenAt(wanted);
    if (screen == nullptr) {
        screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    }
    const QPoint place = screen != nullptr
                             ? FitIntoArea(QRect(wanted, frame.size()), screen->availableGeometry())
                             : wanted;
    placing_ = true;
    window->move(place);
    placing_ = false;
    if (framed) {
        placePending_ = false;
    }
}

void TForm::FramePossiblyChanged() {
    if (!placePending_ || placing_) {
        return;
    }
    if (shownAt_.elapsed() > FramingMilliseconds) {
        placePending_ = false;
        return;
    }
    Place();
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
