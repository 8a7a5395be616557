#pragma once

#include "forms/control.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QPoint>
#include <QSize>

#include <functional>
#include <string>

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsSingle, bsToolWindow };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
// Where a form opens: where SetPosition put it, or centred over the main form.
enum TPosition { poDesigned, poMainFormCenter };

class FormWindow;
class QEventLoop;

// A top-level window of fixed size.
class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override; // raises nothing

    // Raises OnDestroy, then deletes the form and its controls.
    void Free();

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetClientSize(int width, int height);
    // The outer top-left on the screen. When the form is shown, the place is kept where the
    // whole frame fits the screen's available area, and moved as little as possible otherwise.
    void SetPosition(int left, int top);
    // poMainFormCenter: each time the form is shown, its outer frame is centred over the main
    // form's, never off the top or left of the screen.
    void SetPlacement(TPosition placement) { placement_ = placement; }
    // The outer frame on the screen.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBorderStyle(TFormBorderStyle style, int borderIcons);
    void SetColor(TColor color);
    void SetShowHint(bool show);
    bool ShowHint() const { return showHint_; }
    void SetIcon(const QIcon& icon);
    void SetActiveControl(TControl* control); // focused when the form is shown
    void Show();
    // As the user closing it: raises OnClose.
    void Close();
    // Application-modal; returns ModalResult(), or mrCancel when the window closed otherwise.
    int ShowModal();
    void SetModalResult(int result); // non-zero ends ShowModal
    int ModalResult() const { return modalResult_; }
    bool Visible() const;

    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
    TNotifyEvent OnDestroy;

private:
    friend class FormWindow;
    FormWindow* Window() const;
    // The window system asks to close: true when the window may close.
    bool QueryClose();
    void ApplyWindowFlags();
    // Puts the frame where it belongs: designed (or centred over the main form) and fitted to
    // the screen. Runs when the form is shown and again once a window manager has framed it,
    // since only then is the frame's size known.
    void Place();
    void FramePossiblyChanged();
    void ReturnFromMaximized();
    void Activate();
    void PressKindButton(int kind); // the enabled TBitBtn of that kind, if any

    TFormBorderStyle borderStyle_ = bsSingle;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TControl* activeControl_ = nullptr;
    TPosition placement_ = poDesigned;
    bool showHint_ = false;
    int modalResult_ = 0;
    QSize clientSize_;
    QPoint designedPlace_;
    bool hasDesignedPlace_ = false;
    bool placePending_ = false;
    bool placing_ = false;
    QElapsedTimer shownAt_;
    QEventLoop* modalLoop_ = nullptr;
};
