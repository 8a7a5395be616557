#pragma once

#include "forms/tobject.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class TForm;
class TWinControl;

// The user asked for a view's context menu, which is to open at screenPos.
using TContextPopupEvent = std::function<void(TObject* Sender, QPoint screenPos)>;

// A control wraps one widget. It is created with its parent container, which owns it and
// deletes it (children in reverse order of creation) when the container is destroyed.
class TControl : public TObject {
public:
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    QWidget* Widget() const { return widget_; }
    TWinControl* Parent() const { return parent_; }

    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetHint(const std::string& hint);
    // What a screen reader announces for the control (Windows-1251).
    void SetAccessibleName(const std::string& name);
    void SetTabOrder(int order);
    void SetFocus();
    bool Focused() const;
    // Whether the window's focus is on the control or on one inside it, whether or not the
    // window is active now.
    bool HoldsFocus() const;

    // The form the control stands on, or nullptr.
    TForm* Form() const;

protected:
    // widget becomes a child of the parent's widget; the control owns it.
    TControl(TWinControl* parent, QWidget* widget);

private:
    friend class TWinControl;
    void ShowHint(bool show);

    TWinControl* parent_;
    QPointer<QWidget> widget_;
    std::string hint_;
};

// A control that holds other controls.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    const std::vector<TControl*>& Controls() const { return controls_; }

protected:
    TWinControl(TWinControl* parent, QWidget* widget);

    // Puts the window's whole tab chain in the order the containers' tab lists give.
    void ApplyTabOrder();
    void ShowHints(bool show);

private:
    friend class TControl;
    void Insert(TControl* control);
    void Remove(TControl* control);
    void MoveInTabList(TControl* control, int order);
    void ChainTabOrder(QWidget*& previous) const;

    std::vector<TControl*> controls_; // in order of creation
    std::vector<TControl*> tabList_;
};
