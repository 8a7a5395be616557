// The main window's form description: every control with its place, caption, settings,
// tab order and events.

#include "app/images.h"
#include "app/main_form.h"
#include "core/cp1251.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/group_box.h"
#include "forms/image_list.h"
#include "forms/list_box.h"
#include "forms/short_cut.h"
#include "forms/tree_view.h"

namespace {

TSpeedButton* FilterButton(TWinControl* parent, int left, int width, const char* caption,
                           int group) {
    auto* button = new TSpeedButton(parent);
    button->SetBounds(left, 16, width, 21);
    button->SetCaption(Cp1251(caption));
    button->SetAccessibleName(Cp1251(caption));
    button->SetFlat(true);
    button->SetGroupIndex(group);
    return button;
}

TSpeedButton* NoteButton(TWinControl* parent) {
    auto* button = new TSpeedButton(parent);
    button->SetBounds(312, 16, 23, 22);
    button->SetGlyph(NoteGlyph(), 2);
    button->SetHint(Cp1251("Редактировать примечание"));
    button->SetFlat(true);
    button->SetEnabled(false);
    return button;
}

TEdit* PaneEdit(TWinControl* parent, int tab) {
    auto* edit = new TEdit(parent);
    edit->SetBounds(8, 340, 329, 21);
    edit->SetReadOnly(true);
    edit->SetColor(clBtnFace);
    edit->SetTabOrder(tab);
    return edit;
}

TMemo* PaneMemo(TWinControl* parent, int top, int tab) {
    auto* memo = new TMemo(parent);
    memo->SetBounds(8, top, 329, 113);
    memo->SetReadOnly(true);
    memo->SetColor(clBtnFace);
    memo->SetScrollBars(ssVertical);
    memo->SetTabOrder(tab);
    return memo;
}

TButton* CommandButton(TWinControl* parent, int top, int height, const char* caption, bool enabled,
                       int tab) {
    auto* button = new TButton(parent);
    button->SetBounds(12, top, 85, height);
    button->SetCaption(Cp1251(caption));
    button->SetEnabled(enabled);
    button->SetTabOrder(tab);
    return button;
}

} // namespace

void TMainFrom::CreateControls() {
    SetCaption(Cp1251(" Tolvane"));
    SetBorderStyle(bsSingle, biSystemMenu | biMinimize);
    SetClientSize(813, 609);
    SetPosition(287, 152);
    SetColor(clBtnFace);
    SetShowHint(true);
    SetIcon(ApplicationIcon());
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };

    images_ = std::make_unique<TImageList>(16, 16);
    ImageList = images_.get();
    for (const QPixmap& image : TreeImages()) {
        ImageList->Add(image);
    }

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetBounds(4, 4, 345, 601);
    GroupBox1->SetCaption(Cp1251(" Квесты и Записи "));
    GroupBox1->SetTabOrder(0);

    Button11 = FilterButton(GroupBox1, 8, 97, "Текущие", 1);
    Button11->SetDown(true);
    Button12 = FilterButton(GroupBox1, 108, 97, "Выполненные", 1);
    Button13 = FilterButton(GroupBox1, 208, 97, "Все квесты", 1);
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
    Button21 = CommandButton(GroupBox2, 28, 21, "Новая Группа", true, 0);
    Button22 = CommandButton(GroupBox2, 56, 21, "Новый Квест", false, 1);
    Button27 = CommandButton(GroupBox2, 432, 21, "Удалить", false, 2);
    Button24 = CommandButton(GroupBox2, 164, 21, "< Добавить", false, 3);
    Button25 = CommandButton(GroupBox2, 196, 21, "Убрать >", false, 4);
    Button26 = CommandButton(GroupBox2, 312, 21, "Статус квеста", false, 5);
    Button29 = CommandButton(GroupBox2, 568, 25, "Перечитать", true, 6);
    Button28 = CommandButton(GroupBox2, 536, 25, "Записать", true, 7);

    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetBounds(464, 4, 345, 601);
    GroupBox3->SetCaption(Cp1251(" Записи журнала "));
    GroupBox3->SetTabOrder(2);
    Button31 = FilterButton(GroupBox3, 8, 113, "Нераспределенные", 2);
    Button31->SetDown(true);
    Button32 = FilterButton(GroupBox3, 124, 113, "Распределенные", 2);
    Button33 = FilterButton(GroupBox3, 240, 65, "Все", 2);
    Button30 = NoteButton(GroupBox3);

    ListBox34 = new TListBox(GroupBox3);
    ListBox34->SetBounds(8, 40, 329, 297);
    ListBox34->SetItemHeight(13);
    ListBox34->SetTabOrder(0);
    Edit35 = PaneEdit(GroupBox3, 1);
    Memo36 = PaneMemo(GroupBox3, 364, 2);
    Memo37 = PaneMemo(GroupBox3, 480, 3);
    SetActiveControl(ListBox34);
    NameForScreenReaders();

    // Events.
    const auto click = [this](void (TMainFrom::*handler)(TObject*)) {
        return [this, handler](TObject* sender) { (this->*handler)(sender); };
    };
    Button10->OnClick = click(&TMainFrom::Button10Click);
    Button11->OnClick = click(&TMainFrom::Button11Click);
    Button12->OnClick = click(&TMainFrom::Button12Click);
    Button13->OnClick = click(&TMainFrom::Button13Click);
    Button21->OnClick = click(&TMainFrom::Button21Click);
    Button22->OnClick = click(&TMainFrom::Button22Click);
    Button24->OnClick = click(&TMainFrom::Button24Click);
    Button25->OnClick = click(&TMainFrom::Button25Click);
    Button26->OnClick = click(&TMainFrom::Button26Click);
    Button27->OnClick = click(&TMainFrom::Button27Click);
    Button28->OnClick = click(&TMainFrom::Button28Click);
    Button29->OnClick = click(&TMainFrom::Button29Click);
    Button30->OnClick = click(&TMainFrom::Button30Click);
    Button31->OnClick = click(&TMainFrom::Button31Click);
    Button32->OnClick = click(&TMainFrom::Button32Click);
    Button33->OnClick = click(&TMainFrom::Button33Click);
    ListBox34->OnClick = click(&TMainFrom::ListBox34Click);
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
    CreateShortCuts();
}

// The keys: each acts as its button, only while the button is enabled; the hints name them.
void TMainFrom::CreateShortCuts() {
    SetShortCut(Button28, Cp1251("Записать"), "Ctrl+S");
    SetShortCut(Button29, Cp1251("Перечитать"), "F5");
    SetShortCut(Button21, Cp1251("Новая Группа"), "Ctrl+Shift+N");
    SetShortCut(Button22, Cp1251("Новый Квест"), "Ctrl+N");
    SetShortCut(Button24, Cp1251("< Добавить"), "Ctrl+Left");
    SetShortCut(Button25, Cp1251("Убрать >"), "Ctrl+Right");
    SetShortCut(Button26, Cp1251("Статус квеста"), "Ctrl+D");
    SetShortCut(Button27, Cp1251("Удалить"), "Del", TreeView14);
    SetShortCut(Button10, Cp1251("Редактировать примечание"), "F2", GroupBox1);
    SetShortCut(Button30, Cp1251("Редактировать примечание"), "F2", GroupBox3);
    SetShortCut(Button11, Cp1251("Текущие"), "Ctrl+1");
    SetShortCut(Button12, Cp1251("Выполненные"), "Ctrl+2");
    SetShortCut(Button13, Cp1251("Все квесты"), "Ctrl+3");
    SetShortCut(Button31, Cp1251("Нераспределенные"), "Ctrl+4");
    SetShortCut(Button32, Cp1251("Распределенные"), "Ctrl+5");
    SetShortCut(Button33, Cp1251("Все"), "Ctrl+6");
    AddShortCut(this, "Ctrl+F", [this](TObject* s) { FindCommand(s); });
    AddShortCut(this, "Ctrl+E", [this](TObject* s) { ExportCommand(s); });
    AddShortCut(this, "Ctrl+Q", [this](TObject*) { Close(); });
    AddShortCut(this, "Ctrl+Z", [this](TObject* s) { UndoCommand(s); });
    AddShortCut(this, "Ctrl+Shift+Z", [this](TObject* s) { RedoCommand(s); });
    AddShortCut(this, "Ctrl+Y", [this](TObject* s) { RedoCommand(s); });
}

// Each control by its caption or hint; the views and their panes by the column's caption.
void TMainFrom::NameForScreenReaders() {
    const std::string tree = Cp1251("Квесты и Записи");
    const std::string list = Cp1251("Записи журнала");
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
    for (TButton* button :
         {Button21, Button22, Button27, Button24, Button25, Button26, Button29, Button28}) {
        button->SetAccessibleName(button->Caption());
    }
    Button10->SetAccessibleName(Cp1251("Редактировать примечание") + " (" + tree + ")");
    Button30->SetAccessibleName(Cp1251("Редактировать примечание") + " (" + list + ")");
}
