/*
 * Pairs each control with one Qt widget and keeps its own tree of controls beside Qt's widget
 * tree. A control enters its parent's lists when constructed and leaves them when destroyed. A
 * container keeps its children in two lists, by creation and by tab order; hints and the tab chain
 * are applied by walking these recursively.
 */
#include "forms/control.h"

#include "forms/form.h"
#include "forms/qt_text.h"

#include <algorithm>

TControl::TControl(TWinControl* parent, QWidget* widget) : parent_(parent), widget_(widget) {
    if (parent_ != nullptr) {
        widget_->setParent(parent_->Widget());
        // setParent() leaves a widget hidden, so it has to be shown again.
        widget_->show();
        parent_->Insert(this);
    }
}

TControl::~TControl() {
    if (parent_ != nullptr) {
        parent_->Remove(this);
    }
    if (widget_ != nullptr) {
        // Cuts the widget's signals first, so that none sent during its deletion reaches a control
        // already half destroyed.
        widget_->disconnect();
        delete widget_;
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, width, height);
}

int TControl::Left() const {
    return widget_->x();
}
int TControl::Top() const {
    return widget_->y();
}
int TControl::Width() const {
    return widget_->width();
}
int TControl::Height() const {
    return widget_->height();
}

bool TControl::Enabled() const {
    return widget_->isEnabled();
}

void TControl::SetEnabled(bool enabled) {
    widget_->setEnabled(enabled);
}

TForm* TControl::Form() const {
    const TControl* control = this;
    while (control->parent_ != nullptr) {
        control = control->parent_;
    }
    return dynamic_cast<TForm*>(const_cast<TControl*>(control));
}

void TControl::SetHint(const std::string& hint) {
    // Kept even while the form shows no hints, so that a later ShowHint(true) has the text.
    hint_ = hint;
    const TForm* form = Form();
    ShowHint(form != nullptr && form->ShowHint());
}

void TControl::SetAccessibleName(const std::string& name) {
    widget_->setAccessibleName(ToQString(name));
}

void TControl::ShowHint(bool show) {
    widget_->setToolTip(show ? ToQString(hint_) : QString());
}

void TControl::SetTabOrder(int order) {
    if (parent_ == nullptr) {
        return;
    }
    parent_->MoveInTabList(this, order);
    // The tab chain runs across containers, so it is rebuilt from the topmost one.
    TWinControl* top = parent_;
    while (top->Parent() != nullptr) {
        top = top->Parent();
    }
    top->ApplyTabOrder();
}

void TControl::SetFocus() {
    widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const {
    return widget_->hasFocus();
}

// Asks the window for its focus widget, so the answer also holds while the window is inactive, and
// a focused widget inside this one counts too.
bool TControl::HoldsFocus() const {
    const QWidget* focus = widget_->window()->focusWidget();
    return focus != nullptr && (focus == widget_ || widget_->isAncestorOf(focus));
}

TWinControl::TWinControl(TWinControl* parent, QWidget* widget) : TControl(parent, widget) {}

TWinControl::~TWinControl() {
    // Each child's destructor calls Remove() here, which shortens the list and ends the loop. The
    // children must go before ~TControl deletes this widget, since Qt would delete their widgets
    // with it and they would then be deleted twice.
    while (!controls_.empty()) {
        delete controls_.back();
    }
}

void TWinControl::Insert(TControl* control) {
    controls_.push_back(control);
    tabList_.push_back(control);
}

void TWinControl::Remove(TControl* control) {
    std::erase(controls_, control);
    std::erase(tabList_, control);
}

void TWinControl::MoveInTabList(TControl* control, int order) {
    std::erase(tabList_, control);
    // The range is taken after the removal: with A, B, C, moving A to 5 gives place 2 and the
    // order B, C, A.
    const auto place =
        static_cast<std::size_t>(std::clamp(order, 0, static_cast<int>(tabList_.size())));
    tabList_.insert(tabList_.begin() + static_cast<std::ptrdiff_t>(place), control);
}

void TWinControl::ApplyTabOrder() {
    QWidget* previous = nullptr;
    ChainTabOrder(previous);
}

// previous carries the last widget that takes Tab through the recursion, so a container's children
// follow it directly, before its next sibling.
void TWinControl::ChainTabOrder(QWidget*& previous) const {
    for (TControl* control : tabList_) {
        QWidget* widget = control->Widget();
        if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
        if (const auto* container = dynamic_cast<const TWinControl*>(control)) {
            container->ChainTabOrder(previous);
        }
    }
}

void TWinControl::ShowHints(bool show) {
    for (TControl* control : controls_) {
        control->ShowHint(show);
        if (auto* container = dynamic_cast<TWinControl*>(control)) {
            container->ShowHints(show);
        }
    }
}
