/*
 * Turns key names into QShortcut objects whose activation clicks a button or raises a form's
 * command. Both paths switch auto-repeat off and ask TakesInput when the keys are pressed, not
 * when the shortcut is made; the button path also writes the keys into the hint.
 */
#include "forms/short_cut.h"

#include "forms/button.h"
#include "forms/dispatch.h"
#include "forms/form.h"
#include "forms/speed_button.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

#include <functional>

namespace {

bool TakesInput(const QWidget* widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    // A modal window blocks the keys of other windows but not its own, so a form shown modally
    // keeps its shortcuts.
    if (modal != nullptr && modal != widget->window()) {
        return false;
    }
    return QWidget::mouseGrabber() == nullptr && QWidget::keyboardGrabber() == nullptr;
}

// The shortcut hangs on the button's window, not on the button: a disabled button's keys are
// taken all the same, so that they do nothing rather than reach the focused control (where
// Ctrl+Left would move in the tree).
void Bind(TControl* button, const std::string& keys, TControl* focus,
          const std::function<void()>& click) {
    // With focus given, the shortcut belongs to that control and covers its children; otherwise it
    // covers the button's whole window. As a child of owner it is deleted with it.
    QWidget* owner = focus != nullptr ? focus->Widget() : button->Widget()->window();
    auto* shortcut = new QShortcut(
        QKeySequence::fromString(QString::fromLatin1(keys), QKeySequence::PortableText), owner);
    shortcut->setContext(focus != nullptr ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    // The connection ends with owner, its context object. The button is held as a plain pointer,
    // so it must stay alive as long as the shortcut can fire.
    QObject::connect(shortcut, &QShortcut::activated, owner, [owner, button, click] {
        if (TakesInput(owner) && button->Enabled()) {
            click();
        }
    });
}

std::string HintWithKeys(const std::string& hint, const std::string& keys) {
    return hint + " (" + keys + ")";
}

} // namespace

void SetShortCut(TButton* button, const std::string& hint, const std::string& keys,
                 TControl* focus) {
    Bind(button, keys, focus, [button] { button->Click(); });
    button->SetHint(HintWithKeys(hint, keys));
}

void SetShortCut(TSpeedButton* button, const std::string& hint, const std::string& keys,
                 TControl* focus) {
    Bind(button, keys, focus, [button] { button->Click(); });
    button->SetHint(HintWithKeys(hint, keys));
}

void AddShortCut(TForm* form, const std::string& keys, TNotifyEvent command) {
    QWidget* owner = form->Widget();
    auto* shortcut = new QShortcut(
        QKeySequence::fromString(QString::fromLatin1(keys), QKeySequence::PortableText), owner);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, owner,
                     [owner, form, command = std::move(command)] {
                         if (TakesInput(owner)) {
                             Raise(command, form);
                         }
                     });
}
