// The main window's form description: every control with its place, settings, tab order and
// events. The commands' buttons take their captions, hints, names, clicks and keys from the
// table of commands.

#include "app/command_table.h"
#include "app/images.h"
#include "app/main_form.h"
#include "core/cp1251.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/group_box.h"
#include "forms/image_list.h"
#include "forms/list_box.h"
#include "forms/short_cut.h"
#include "forms/status_bar.h"
#include "forms/tree_view.h"

namespace {

// The status line's height, which the window grows by under the three columns.
constexpr int kStatusLineHeight = 20;

// Buttons sharing a nonzero group index release one another when pressed, so each column needs its
// own: the tree's filters pass 1 and the list's pass 2. No caption is set here; ConnectCommands
// supplies it later from the table.
TSpeedButton* FilterButton(TWinControl* parent, int left, int width, int group) {
    auto* button = new TSpeedButton(parent);
    button->SetBounds(left, 16, width, 21);
    button->SetFlat(true);
    button->SetGroupIndex(group);
    return button;
}

// Fits right of the last filter button, which ends at 305 in both columns (208 + 97 and 240 + 65).
// It starts disabled, as no record is selected yet.
TSpeedButton* NoteButton(TWinControl* parent) {
    auto* button = new TSpeedButton(parent);
    button->SetBounds(312, 16, 23, 22);
    button->SetGlyph(NoteGlyph(), 2);
    button->SetFlat(true);
    button->SetEnabled(false);
    return button;
}

// The date line of a column. It spans 340 to 361, leaving three pixels before the first memo at
// 364. Read-only and in the face colour, since records are edited in a dialog and not here.
TEdit* PaneEdit(TWinControl* parent, int tab) {
    auto* edit = new TEdit(parent);
    edit->SetBounds(8, 340, 329, 21);
    edit->SetReadOnly(true);
    edit->SetColor(clBtnFace);
    edit->SetTabOrder(tab);
    return edit;
}

// Two of these stack in a column: the first runs from 364 to 477, the second from 480 to 593,
// inside the group box's height of 601. A change of the height has to move the second top as well.
TMemo* PaneMemo(TWinControl* parent, int top, int tab) {
    auto* memo = new TMemo(parent);
    memo->SetBounds(8, top, 329, 113);
    memo->SetReadOnly(true);
    memo->SetColor(clBtnFace);
    memo->SetScrollBars(ssVertical);
    memo->SetTabOrder(tab);
    return memo;
}

// The enabled argument is only the starting state: commands that need a selected record begin
// disabled.
TButton* CommandButton(TWinControl* parent, int top, int height, bool enabled, int tab) {
    auto* button = new TButton(parent);
    button->SetBounds(12, top, 85, height);
    button->SetEnabled(enabled);
    button->SetTabOrder(tab);
    return button;
}

// Each command's button shows the caption the table gives and runs its handler.
void ConnectCommands(TMainFrom& form) {
    for (const Command& command : TMainFrom::Commands()) {
        // The handler is copied into the closure because the click comes long after this loop has
        // ended. The form is held by reference and must outlive its buttons.
        const auto run = [&form, handler = command.run](TObject* sender) {
            (form.*handler)(sender);
        };
        if (command.button != nullptr) {
            TButton* button = form.*command.button;
            button->SetCaption(Cp1251(command.caption));
            button->OnClick = run;
        } else if (command.speedButton != nullptr) {
            TSpeedButton* button = form.*command.speedButton;
            // A glyph button keeps its picture alone; its caption from the table is not shown on
            // it.
            if (!command.glyph) {
                button->SetCaption(Cp1251(command.caption));
            }
            button->OnClick = run;
        }
    }
}

} // namespace

// Builds the window in an order that matters: the image list before the tree that draws from it,
// the tree before the list that names it as a drag target, and all the buttons before
// ConnectCommands and CreateShortCuts reach them through the table's member pointers.
void TMainFrom::CreateControls() {
    SetCaption(Cp1251(" Tolvane"));
    SetBorderStyle(bsSingle, biSystemMenu | biMinimize);
    // The columns end at 809 across (464 + 345) and 605 down (4 + 601); four pixels of margin on
    // each side give 813 by 609, and the status line's height is added below.
    SetClientSize(813, 609 + kStatusLineHeight);
    SetPosition(287, 152);
    SetColor(clBtnFace);
    SetShowHint(true);
    SetIcon(ApplicationIcon());
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };

    // The form owns the list through images_; ImageList is a plain pointer to the same object, so
    // it must not be deleted. Images are appended in the order of TreeImages(), which therefore
    // fixes their indexes.
    images_ = std::make_unique<TImageList>(16, 16);
    ImageList = images_.get();
    for (const QPixmap& image : TreeImages()) {
        ImageList->Add(image);
    }

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetBounds(4, 4, 345, 601);
    GroupBox1->SetCaption(Cp1251(" Квесты и Записи "));
    GroupBox1->SetTabOrder(0);

    Button11 = FilterButton(GroupBox1, 8, 97, 1);
    // One button of each filter group starts pressed; the context menus read this state for their
    // radio marks.
    Button11->SetDown(true);
    Button12 = FilterButton(GroupBox1, 108, 97, 1);
    Button13 = FilterButton(GroupBox1, 208, 97, 1);
    Button10 = NoteButton(GroupBox1);
    Edit15 = PaneEdit(GroupBox1, 0);
    Memo16 = PaneMemo(GroupBox1, 364, 1);
    Memo17 = PaneMemo(GroupBox1, 480, 2);

    TreeView14 = new TTreeView(GroupBox1);
    TreeView14->SetBounds(8, 40, 329, 297);
    TreeView14->SetImages(ImageList);
    TreeView14->SetStateImages(ImageList);
    TreeView14->SetIndent(19);
    TreeView14->SetReadOnly(true);
    TreeView14->SetHideSelection(false);
    TreeView14->SetDragMode(dmAutomatic);
    TreeView14->SetShowLines(true);
    TreeView14->SetShowButtons(true);
    TreeView14->SetShowRoot(true);
    TreeView14->SetTabOrder(3);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetBounds(352, 4, 109, 601);
    GroupBox2->SetTabOrder(1);
    Button21 = CommandButton(GroupBox2, 28, 21, true, 0);
    Button22 = CommandButton(GroupBox2, 56, 21, false, 1);
    // The tab order does not follow the tops: this button sits at 432 but comes third, before the
    // one at 164.
    Button27 = CommandButton(GroupBox2, 432, 21, false, 2);
    Button24 = CommandButton(GroupBox2, 164, 21, false, 3);
    Button25 = CommandButton(GroupBox2, 196, 21, false, 4);
    Button26 = CommandButton(GroupBox2, 312, 21, false, 5);
    Button29 = CommandButton(GroupBox2, 568, 25, true, 6);
    Button28 = CommandButton(GroupBox2, 536, 25, true, 7);

    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetBounds(464, 4, 345, 601);
    GroupBox3->SetCaption(Cp1251(" Записи журнала "));
    GroupBox3->SetTabOrder(2);
    Button31 = FilterButton(GroupBox3, 8, 113, 2);
    Button31->SetDown(true);
    Button32 = FilterButton(GroupBox3, 124, 113, 2);
    Button33 = FilterButton(GroupBox3, 240, 65, 2);
    Button30 = NoteButton(GroupBox3);

    ListBox34 = new TListBox(GroupBox3);
    ListBox34->SetBounds(8, 40, 329, 297);
    ListBox34->SetItemHeight(13);
    ListBox34->SetMultiSelect(true);
    ListBox34->SetDragMode(dmAutomatic);
    // Lets list entries be dropped on the tree. The tree's OnDragOver accepts or refuses them,
    // while the drop itself is handled by the list's own OnEndDrag.
    ListBox34->AddDragTarget(TreeView14);
    ListBox34->SetTabOrder(0);
    Edit35 = PaneEdit(GroupBox3, 1);
    Memo36 = PaneMemo(GroupBox3, 364, 2);
    Memo37 = PaneMemo(GroupBox3, 480, 3);
    SetActiveControl(ListBox34);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetBounds(4, 607, 805, kStatusLineHeight);

    ConnectCommands(*this);
    NameForScreenReaders();

    // Events.
    ListBox34->OnClick = [this](TObject* s) { ListBox34Click(s); };
    TreeView14->OnChange = [this](TObject* s, TTreeNode* n) { TreeView14Change(s, n); };
    TreeView14->OnExpanded = [this](TObject* s, TTreeNode* n) { TreeView14Expanded(s, n); };
    TreeView14->OnCollapsed = [this](TObject* s, TTreeNode* n) { TreeView14Collapsed(s, n); };
    TreeView14->OnDragOver = [this](TObject* s, TObject* source, int x, int y, TDragState state,
                                    bool& accept) {
        TreeView14DragOver(s, source, x, y, state, accept);
    };
    TreeView14->OnEndDrag = [this](TObject* s, TObject* target, int x, int y) {
        TreeView14EndDrag(s, target, x, y);
    };
    ListBox34->OnEndDrag = [this](TObject* s, TObject* target, int x, int y) {
        ListBox34EndDrag(s, target, x, y);
    };
    TreeView14->OnContextPopup = [this](TObject*, QPoint at) { PopupCommands(*this, cpTree, at); };
    ListBox34->OnContextPopup = [this](TObject*, QPoint at) { PopupCommands(*this, cpList, at); };
    CreateShortCuts();
}

// The keys: each acts as its button, only while the button is enabled, and the hints name them;
// a command without a button acts while its rule allows.
void TMainFrom::CreateShortCuts() {
    for (const Command& command : Commands()) {
        // Stays null for ksWindow, which ties the keys to no control; the column scopes pass the
        // whole group box instead of one view.
        TControl* focus = nullptr;
        switch (command.keyScope) {
        case ksWindow:
            break;
        case ksTree:
            focus = TreeView14;
            break;
        case ksTreeColumn:
            focus = GroupBox1;
            break;
        case ksListColumn:
            focus = GroupBox3;
            break;
        }
        for (const char* keys : command.keys) {
            if (command.button != nullptr) {
                SetShortCut(this->*command.button, Cp1251(command.hint), keys, focus);
            } else if (command.speedButton != nullptr) {
                SetShortCut(this->*command.speedButton, Cp1251(command.hint), keys, focus);
            } else {
                // The closure refers to the table's own entry, so the table must live as long as
                // the shortcut. The rule is tested at each key press, as there is no button whose
                // enabled state could stand for it. The key scope plays no part here.
                AddShortCut(this, keys, [this, &command](TObject*) {
                    if (CommandEnabled(command, *this)) {
                        RunCommand(command, *this);
                    }
                });
            }
        }
    }
}

// The views and their panes by the column's caption, the commands' buttons as the table names
// them.
void TMainFrom::NameForScreenReaders() {
    const std::string tree = Cp1251("Квесты и Записи");
    const std::string list = Cp1251("Записи журнала");
    // Both columns have panes with the same field names, so the view's name is added: "Дата
    // (Квесты и Записи)" against "Дата (Записи журнала)". The view is already converted, so only
    // the field goes through Cp1251 here.
    const auto pane = [](const char* field, const std::string& view) {
        return Cp1251(field) + " (" + view + ")";
    };
    GroupBox1->SetAccessibleName(tree);
    GroupBox2->SetAccessibleName(Cp1251("Команды"));
    GroupBox3->SetAccessibleName(list);
    TreeView14->SetAccessibleName(tree);
    ListBox34->SetAccessibleName(list);
    Edit15->SetAccessibleName(pane("Дата", tree));
    Memo16->SetAccessibleName(pane("Текст", tree));
    Memo17->SetAccessibleName(pane("Примечание", tree));
    Edit35->SetAccessibleName(pane("Дата", list));
    Memo36->SetAccessibleName(pane("Текст", list));
    Memo37->SetAccessibleName(pane("Примечание", list));
    for (const Command& command : Commands()) {
        // Commands without a button yield null and are skipped. For the glyph buttons, which show
        // no caption, this name is the only text set on them.
        if (TControl* button = ButtonOf(command, *this)) {
            button->SetAccessibleName(Cp1251(command.accessibleName));
        }
    }
}
