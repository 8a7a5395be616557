#pragma once

// The window's commands, one row each. The buttons' captions, hints, accessible names and
// click events, the keys, the enable rules the refresh routines apply, the safe-focus list and
// the views' context menus are all made from the rows; the form description keeps only where
// each button stands. A new command is a new row.

#include <QPoint>

#include <string>
#include <vector>

class TButton;
class TControl;
class TMainFrom;
class TObject;
class TSpeedButton;

// The views whose context menus offer the command; cpWindow: no menu, only the keys.
enum CommandPlace { cpTree, cpList, cpBoth, cpWindow };

// Where the command's keys act: anywhere in the window, only in the tree, or only in one
// column (its view, pane and buttons), as F2 edits the note of that column's record.
enum KeyScope { ksWindow, ksTree, ksTreeColumn, ksListColumn };

// Whether the command may be used, from the window as it stands.
using CommandRule = bool (*)(const TMainFrom&);

struct Command {
    const char* handler; // as the form description names it: "Button21Click", "FindCommand"
    const char* caption; // UTF-8: the button's caption, the menus' item
    // The first is the one the hint and the menus show.
    std::vector<const char*> keys;
    const char* hint;           // UTF-8, shown as "hint (key)"; nullptr without a button
    const char* accessibleName; // UTF-8; nullptr without a button
    // The button the command stands on: a push button, a speed button, or neither.
    TButton* TMainFrom::*button = nullptr;
    TSpeedButton* TMainFrom::*speedButton = nullptr;
    bool glyph = false;           // the button shows a picture rather than its caption
    bool filter = false;          // a filter: the menus mark the one in effect
    CommandRule onList = nullptr; // applied to the button by ListBox34Click
    CommandRule onTree = nullptr; // applied to the button by TreeView14Change
    // Without a button: looked at when the key is pressed and when a menu opens. Without any
    // rule the command is always there.
    CommandRule whenUsed = nullptr;
    // The menus' caption where it names what the command would do ("Отменить: …").
    std::string (TMainFrom::*menuCaption)() const = nullptr;
    void (TMainFrom::*run)(TObject*) = nullptr;
    CommandPlace place = cpWindow;
    KeyScope keyScope = ksWindow;
    int menuGroup = 0;  // the menus draw a line between two groups
    const char* undone; // how the command is taken back: "one step", "not a change"
};

// The button the command stands on, or nullptr.
TControl* ButtonOf(const Command& command, const TMainFrom& form);
// Whether the command can be used now: its button's state, or its rule.
bool CommandEnabled(const Command& command, const TMainFrom& form);
// Runs the command as a click of its button does (a filter's goes down), or its handler.
void RunCommand(const Command& command, TMainFrom& form);

// Opens the context menu of a view (cpTree or cpList) at screenPos: its commands in the
// table's order, each enabled as its button is, a line between groups.
void PopupCommands(TMainFrom& form, CommandPlace place, QPoint screenPos);
