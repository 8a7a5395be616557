// The rows of the window's commands.

#include "app/command_table.h"

#include "app/main_form.h"
#include "forms/buttons.h"
#include "forms/list_box.h"

namespace {

// Null counts as "no", so the rules below can pass TreeRecord() straight in; the null test has to
// stay in front of the Kind test. It asks only that the record is no group: a quest passes, and so
// does a filed entry.
bool NotGroup(const GQuestRec* rec) {
    return rec != nullptr && rec->Kind != qkGroup;
}

// Strictly more than one: with none or one selected the result is false, and the rule that asked
// goes on to its one-entry test, which therefore has to cope with an empty selection itself. The
// list is used without a null check, so the form's ListBox34 must exist before a rule runs.
bool SeveralSelected(const TListBox* list) {
    return list->SelectedIndexes().size() > 1;
}

} // namespace

// The rows' order is the menus' order, and the order in which each refresh routine sets its
// buttons: where the focused button is disabled, Qt hands the focus on to the next enabled one,
// so the order decides where it lands.
const std::vector<Command>& TMainFrom::Commands() {
    // Built once, at the first call, and shared by every form: a row holds no control, only
    // pointers to members and lambdas without captures that are handed the form when they run. A
    // capture would keep a lambda from converting to CommandRule. The initialisers must follow the
    // order of Command's fields, and a field left out keeps its default, so a row without keyScope
    // acts in the whole window. F2 stands in two rows, which only their different column scopes
    // keep apart; a new key must not clash within its scope. Rows of one menuGroup stay adjacent,
    // as the menus draw their lines between groups.
    static const std::vector<Command> commands = {
        {.handler = "UndoCommand",
         .caption = "Отменить",
         .keys = {"Ctrl+Z"},
         .hint = nullptr,
         .accessibleName = nullptr,
         .whenUsed = [](const TMainFrom& f) { return f.CanUndo(); },
         .menuCaption = &TMainFrom::UndoCaption,
         .run = &TMainFrom::UndoCommand,
         .place = cpBoth,
         .menuGroup = 0,
         .undone = "by redo"},
        {.handler = "RedoCommand",
         .caption = "Повторить",
         .keys = {"Ctrl+Shift+Z", "Ctrl+Y"},
         .hint = nullptr,
         .accessibleName = nullptr,
         .whenUsed = [](const TMainFrom& f) { return f.CanRedo(); },
         .menuCaption = &TMainFrom::RedoCaption,
         .run = &TMainFrom::RedoCommand,
         .place = cpBoth,
         .menuGroup = 0,
         .undone = "by undo"},
        {.handler = "Button10Click",
         .caption = "Редактировать примечание",
         .keys = {"F2"},
         .hint = "Редактировать примечание",
         .accessibleName = "Редактировать примечание (Квесты и Записи)",
         .speedButton = &TMainFrom::Button10,
         .glyph = true,
         .onTree = [](const TMainFrom& f) { return f.TreeRecord() != nullptr; },
         .run = &TMainFrom::Button10Click,
         .place = cpTree,
         .keyScope = ksTreeColumn,
         .menuGroup = 1,
         .undone = "one step"},
        {.handler = "Button30Click",
         .caption = "Редактировать примечание",
         .keys = {"F2"},
         .hint = "Редактировать примечание",
         .accessibleName = "Редактировать примечание (Записи журнала)",
         .speedButton = &TMainFrom::Button30,
         .glyph = true,
         .onList = [](const TMainFrom& f) { return f.ListRecord() != nullptr; },
         .run = &TMainFrom::Button30Click,
         .place = cpList,
         .keyScope = ksListColumn,
         .menuGroup = 1,
         .undone = "one step"},
        {.handler = "Button21Click",
         .caption = "Новая Группа",
         .keys = {"Ctrl+Shift+N"},
         .hint = "Новая Группа",
         .accessibleName = "Новая Группа",
         .button = &TMainFrom::Button21,
         .run = &TMainFrom::Button21Click,
         .place = cpTree,
         .menuGroup = 2,
         .undone = "one step"},
        {.handler = "Button22Click",
         .caption = "Новый Квест",
         .keys = {"Ctrl+N"},
         .hint = "Новый Квест",
         .accessibleName = "Новый Квест",
         .button = &TMainFrom::Button22,
         .onTree = [](const TMainFrom& f) { return f.TreeRecord() != nullptr; },
         .run = &TMainFrom::Button22Click,
         .place = cpTree,
         .menuGroup = 2,
         .undone = "one step"},
        // Two rules, one for each refresh routine, and the one that ran last decides: with one
        // entry selected, the list's asks for a free entry, the tree's for any entry. With
        // several, both ask for a free one among them, which is what the button files.
        {.handler = "Button24Click",
         .caption = "< Добавить",
         .keys = {"Ctrl+Left"},
         .hint = "< Добавить",
         .accessibleName = "< Добавить",
         .button = &TMainFrom::Button24,
         .onList =
             [](const TMainFrom& f) {
                 // Comes before the one-entry test because that test looks at a single record and
                 // would let it speak for the whole selection.
                 if (SeveralSelected(f.ListBox34)) {
                     // The tree is asked first, so with a group or nothing selected there the
                     // entries are not gathered at all.
                     return NotGroup(f.TreeRecord()) && !f.EntriesToFile().empty();
                 }
                 const GQuestRec* entry = f.ListRecord();
                 // The null test must precede the read of Kind, as the list may have no record
                 // selected. Example: with a quest in the tree and one already filed entry
                 // selected in the list, this gives false, while the tree's rule below gives true
                 // for the same selection.
                 return entry != nullptr && NotGroup(f.TreeRecord()) && entry->Kind == qkFreeEntry;
             },
         .onTree =
             [](const TMainFrom& f) {
                 // The same answer as in the list's rule, so with several entries selected it does
                 // not matter which refresh routine ran last. A change to one of the two branches
                 // belongs in the other as well.
                 if (SeveralSelected(f.ListBox34)) {
                     return NotGroup(f.TreeRecord()) && !f.EntriesToFile().empty();
                 }
                 // Only the presence of a current row counts here, not the kind of its entry; a
                 // negative index means there is none and disables the button.
                 return NotGroup(f.TreeRecord()) && f.ListBox34->ItemIndex() >= 0;
             },
         .run = &TMainFrom::Button24Click,
         .place = cpBoth,
         .menuGroup = 3,
         .undone = "one step"},
        {.handler = "Button25Click",
         .caption = "Убрать >",
         .keys = {"Ctrl+Right"},
         .hint = "Убрать >",
         .accessibleName = "Убрать >",
         .button = &TMainFrom::Button25,
         .onTree =
             [](const TMainFrom& f) {
                 const GQuestRec* rec = f.TreeRecord();
                 // The exact counterpart of Button27's rule: for any record selected in the tree
                 // one of the two rules holds and the other does not, and with nothing selected
                 // both fail. A filed entry is thus taken out of its quest here, never deleted
                 // there.
                 return rec != nullptr && rec->Kind == qkFiledEntry;
             },
         .run = &TMainFrom::Button25Click,
         .place = cpTree,
         .menuGroup = 3,
         .undone = "one step"},
        // No button: the column that holds the focus decides what is filed, the list's
        // selected entries or the tree's filed entry.
        {.handler = "ChooserCommand",
         .caption = "В квест",
         .keys = {"Ctrl+M"},
         .hint = "В квест",
         .accessibleName = "В квест",
         .whenUsed = [](const TMainFrom& f) { return f.CanChooseQuest(); },
         .run = &TMainFrom::ChooserCommand,
         .place = cpBoth,
         .menuGroup = 3,
         .undone = "one step"},
        {.handler = "Button26Click",
         .caption = "Статус квеста",
         .keys = {"Ctrl+D"},
         .hint = "Статус квеста",
         .accessibleName = "Статус квеста",
         .button = &TMainFrom::Button26,
         .onTree =
             [](const TMainFrom& f) {
                 const GQuestRec* rec = f.TreeRecord();
                 // Narrower than NotGroup, which would also let a filed entry through: of the
                 // records the tree can select, only a quest has a status to change.
                 return rec != nullptr && rec->Kind == qkQuest;
             },
         .run = &TMainFrom::Button26Click,
         .place = cpTree,
         .menuGroup = 4,
         .undone = "one step"},
        {.handler = "Button27Click",
         .caption = "Удалить",
         .keys = {"Del"},
         .hint = "Удалить",
         .accessibleName = "Удалить",
         .button = &TMainFrom::Button27,
         .onTree =
             [](const TMainFrom& f) {
                 const GQuestRec* rec = f.TreeRecord();
                 // Written as an exclusion, so a group and a quest both pass, and so would any
                 // kind added later unless it is ruled out here.
                 return rec != nullptr && rec->Kind != qkFiledEntry;
             },
         .run = &TMainFrom::Button27Click,
         .place = cpTree,
         .keyScope = ksTree,
         .menuGroup = 4,
         .undone = "one step"},
        {.handler = "Button11Click",
         .caption = "Текущие",
         .keys = {"Ctrl+1"},
         .hint = "Текущие",
         .accessibleName = "Текущие",
         .speedButton = &TMainFrom::Button11,
         .filter = true,
         .run = &TMainFrom::Button11Click,
         .place = cpTree,
         .menuGroup = 5,
         .undone = "not a change"},
        {.handler = "Button12Click",
         .caption = "Выполненные",
         .keys = {"Ctrl+2"},
         .hint = "Выполненные",
         .accessibleName = "Выполненные",
         .speedButton = &TMainFrom::Button12,
         .filter = true,
         .run = &TMainFrom::Button12Click,
         .place = cpTree,
         .menuGroup = 5,
         .undone = "not a change"},
        {.handler = "Button13Click",
         .caption = "Все квесты",
         .keys = {"Ctrl+3"},
         .hint = "Все квесты",
         .accessibleName = "Все квесты",
         .speedButton = &TMainFrom::Button13,
         .filter = true,
         .run = &TMainFrom::Button13Click,
         .place = cpTree,
         .menuGroup = 5,
         .undone = "not a change"},
        {.handler = "Button31Click",
         .caption = "Нераспределенные",
         .keys = {"Ctrl+4"},
         .hint = "Нераспределенные",
         .accessibleName = "Нераспределенные",
         .speedButton = &TMainFrom::Button31,
         .filter = true,
         .run = &TMainFrom::Button31Click,
         .place = cpList,
         .menuGroup = 5,
         .undone = "not a change"},
        {.handler = "Button32Click",
         .caption = "Распределенные",
         .keys = {"Ctrl+5"},
         .hint = "Распределенные",
         .accessibleName = "Распределенные",
         .speedButton = &TMainFrom::Button32,
         .filter = true,
         .run = &TMainFrom::Button32Click,
         .place = cpList,
         .menuGroup = 5,
         .undone = "not a change"},
        {.handler = "Button33Click",
         .caption = "Все",
         .keys = {"Ctrl+6"},
         .hint = "Все",
         .accessibleName = "Все",
         .speedButton = &TMainFrom::Button33,
         .filter = true,
         .run = &TMainFrom::Button33Click,
         .place = cpList,
         .menuGroup = 5,
         .undone = "not a change"},
        {.handler = "FindCommand",
         .caption = "Поиск",
         .keys = {"Ctrl+F"},
         .hint = nullptr,
         .accessibleName = nullptr,
         .run = &TMainFrom::FindCommand,
         .place = cpBoth,
         .menuGroup = 6,
         .undone = "not a change"},
        // Always there: with no backup yet the dialog says so.
        {.handler = "BackupsCommand",
         .caption = "Резервные копии",
         .keys = {"Ctrl+Shift+O"},
         .hint = "Резервные копии",
         .accessibleName = "Резервные копии",
         .run = &TMainFrom::BackupsCommand,
         .place = cpBoth,
         .menuGroup = 7,
         .undone = "one step"},
        {.handler = "Button29Click",
         .caption = "Перечитать",
         .keys = {"F5"},
         .hint = "Перечитать",
         .accessibleName = "Перечитать",
         .button = &TMainFrom::Button29,
         .run = &TMainFrom::Button29Click,
         .place = cpBoth,
         .menuGroup = 8,
         .undone = "one step"},
        {.handler = "Button28Click",
         .caption = "Записать",
         .keys = {"Ctrl+S"},
         .hint = "Записать",
         .accessibleName = "Записать",
         .button = &TMainFrom::Button28,
         .run = &TMainFrom::Button28Click,
         .place = cpBoth,
         .menuGroup = 8,
         .undone = "not a change"},
        {.handler = "ExportCommand",
         .caption = "Экспорт",
         .keys = {"Ctrl+E"},
         .hint = nullptr,
         .accessibleName = nullptr,
         .run = &TMainFrom::ExportCommand,
         .place = cpBoth,
         .menuGroup = 8,
         .undone = "not a change"},
        {.handler = "CloseCommand",
         .caption = "Выход",
         .keys = {"Ctrl+Q"},
         .hint = nullptr,
         .accessibleName = nullptr,
         .run = &TMainFrom::CloseCommand,
         .place = cpWindow,
         .menuGroup = 9,
         .undone = "not a change"},
    };
    // The vector is const and lives until the program ends, so callers may keep references or
    // pointers to its rows.
    return commands;
}

// The row names a member of the form, and form.* turns that into this form's own control. No row
// sets both button and speedButton; if one did, the push button would win, here and in RunCommand
// alike. The conversion to TControl needs the full button classes, for which the forward
// declarations in the header are not enough.
TControl* ButtonOf(const Command& command, const TMainFrom& form) {
    // This tests whether the row names a member, not whether the form has created the button; the
    // member's value is returned as it is.
    if (command.button != nullptr) {
        return form.*command.button;
    }
    if (command.speedButton != nullptr) {
        return form.*command.speedButton;
    }
    // Reached by rows such as UndoCommand, ChooserCommand and FindCommand, so callers must be
    // ready for null.
    return nullptr;
}

// For a row with a button the answer is the state the refresh routines last set; onList and onTree
// are not evaluated again, so after a change of selection it is right only once the refresh has
// run. A whenUsed given to such a row would be ignored here.
bool CommandEnabled(const Command& command, const TMainFrom& form) {
    if (const TControl* button = ButtonOf(command, form)) {
        return button->Enabled();
    }
    // The null test guards the call, as a row may have no rule. FindCommand has none and gives
    // true; UndoCommand gives whatever CanUndo() says at this moment, with nothing remembered
    // between calls.
    return command.whenUsed == nullptr || command.whenUsed(form);
}

// Does not ask CommandEnabled itself. The order of the tests is that of ButtonOf, so the button
// whose state was reported is the one clicked. With a button, run is not called from here but left
// to the button's click event. Without one, run is called directly with a null Sender, so those
// handlers must not rely on Sender, and a row without a button must set run, which is not checked
// for null. Example: Button11Click goes through its speed button, ChooserCommand straight to its
// handler.
void RunCommand(const Command& command, TMainFrom& form) {
    if (command.button != nullptr) {
        (form.*command.button)->Click();
    } else if (command.speedButton != nullptr) {
        (form.*command.speedButton)->Click();
    } else {
        (form.*command.run)(nullptr);
    }
}
