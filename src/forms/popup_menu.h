#pragma once

#include "forms/tobject.h"

#include <QPoint>
#include <QPointer>

#include <string>
#include <vector>

class QActionGroup;
class QMenu;
class TControl;

// A filter's item shows whether it is the one in effect, as the radio buttons of a group do.
enum TMenuCheck { mcNone, mcRadioOff, mcRadioOn };

// A menu that pops up at a point of the screen, shows its items and runs the one the user
// chooses. Captions and keys are Windows-1251. The keys are only shown, in the menu's key
// column: they stay the form's own shortcuts, bound once there.
class TPopupMenu {
public:
    explicit TPopupMenu(TControl* owner);
    ~TPopupMenu();
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    // A disabled item is shown greyed and cannot be chosen. Consecutive radio items make one
    // group.
    void Add(const std::string& caption, const std::string& keys, bool enabled,
             TNotifyEvent onClick, TMenuCheck check = mcNone);
    // A line between two groups of items; none shows at either end or twice in a row.
    void AddSeparator();
    // Shows the menu and waits until the user has chosen or gone. The chosen item's command
    // runs after the menu has closed, so that a dialog it opens stands over the window.
    void Popup(QPoint screenPos);

private:
    TControl* owner_;
    // The window may be deleted while the menu waits, and the menu with it.
    QPointer<QMenu> menu_;
    QActionGroup* radios_ = nullptr;
    std::vector<TNotifyEvent> commands_; // by the item's index, kept in its data
};
