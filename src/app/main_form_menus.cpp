// The context menus of the tree and the list, made from the table of commands.

#include "app/command_table.h"
#include "app/main_form.h"
#include "core/cp1251.h"
#include "forms/list_box.h"
#include "forms/popup_menu.h"
#include "forms/speed_button.h"
#include "forms/tree_view.h"

// Builds a new menu at each call from the commands of the given place and those marked cpBoth, in
// table order, so captions, enabled states and radio marks are those of the moment.
void PopupCommands(TMainFrom& form, CommandPlace place, QPoint screenPos) {
    TPopupMenu menu(place == cpTree ? static_cast<TControl*>(form.TreeView14)
                                    : static_cast<TControl*>(form.ListBox34));
    bool first = true;
    int group = 0;
    for (const Command& command : TMainFrom::Commands()) {
        if (command.place != place && command.place != cpBoth) {
            continue;
        }
        // Menu groups 1, 1, 2 give one separator, before the third item; first keeps one from
        // opening the menu.
        if (!first && command.menuGroup != group) {
            menu.AddSeparator();
        }
        first = false;
        group = command.menuGroup;
        const std::string caption = command.menuCaption != nullptr ? (form.*command.menuCaption)()
                                                                   : Cp1251(command.caption);
        TMenuCheck check = mcNone;
        // A filter command must have a speed button, which is read here without a null test.
        if (command.filter) {
            check = (form.*command.speedButton)->Down() ? mcRadioOn : mcRadioOff;
        }
        menu.Add(
            caption, command.keys.empty() ? "" : command.keys.front(),
            CommandEnabled(command, form),
            [&form, &command](TObject*) { RunCommand(command, form); }, check);
    }
    menu.Popup(screenPos);
}
