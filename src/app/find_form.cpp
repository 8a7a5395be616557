/*
 * Runs a modal search dialog over the book's records. Each change of the text in Edit1 replaces
 * found_, and the list box asks for its rows by index into that vector, so its count has to follow
 * the vector's size. Chosen maps the selected row back to a record; the button, the double click
 * and FindQuestRec all rely on it.
 */
#include "app/find_form.h"

#include "app/dialog_controls.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/group_box.h"
#include "forms/label.h"
#include "forms/virtual_list_box.h"

#include <string>

TFindForm* FindForm = nullptr;

namespace {

const std::string& KindName(RecordKind kind) {
    // Converted once, on first use, and static so that a reference can be returned for every row
    // drawn.
    static const std::string group = Cp1251("Группа");
    static const std::string quest = Cp1251("Квест");
    static const std::string entry = Cp1251("Запись");
    switch (kind) {
    case qkGroup:
        return group;
    case qkQuest:
        return quest;
    default:
        return entry;
    }
}

// One line: the kind, then the text with its line breaks as blanks.
std::string RowText(const GQuestRec& rec) {
    std::string row = KindName(rec.Kind) + ": ";
    row.append(rec.Text);
    for (char& c : row) {
        // Each character is replaced singly, so a "\r\n" pair becomes two blanks.
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return row;
}

std::string FoundCaption(std::size_t count) {
    return Cp1251("Найдено: ") + std::to_string(count);
}

} // namespace

TFindForm::TFindForm(const GQuestLst& book) : search_(book) {
    SetCaption(Cp1251(" Поиск"));
    GroupBox1 = DialogFrame(*this);
    Label1 = FieldLabel(GroupBox1, 12, 200, Cp1251("Искать текст"));
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(8, 28, 329, 21);
    Edit1->SetTabOrder(0);
    Edit1->OnChange = [this](TObject* sender) { Edit1Change(sender); };
    Label2 = FieldLabel(GroupBox1, 56, 200, FoundCaption(0));
    ListBox1 = new TVirtualListBox(GroupBox1);
    ListBox1->SetBounds(8, 72, 329, 261);
    ListBox1->SetItemHeight(13);
    ListBox1->SetTabOrder(1);
    // The index is not checked here; it is in range as long as the list's count equals the size of
    // found_.
    ListBox1->OnData = [this](int index) {
        return RowText(*found_[static_cast<std::size_t>(index)]);
    };
    ListBox1->OnClick = [this](TObject* sender) { ListBox1Click(sender); };
    ListBox1->OnDblClick = [this](TObject* sender) { ListBox1DblClick(sender); };
    ListBox1->TakeArrowKeysFrom(Edit1);
    BitBtn1 = DialogButton(GroupBox1, 54, "Перейти", bkOK, 2);
    BitBtn1->SetEnabled(false);
    BitBtn2 = DialogButton(GroupBox1, 194, "Отменить", bkCancel, 3);
    SetActiveControl(Edit1);
}

void TFindForm::Edit1Change(TObject* /*Sender*/) {
    // A character no book text can hold matches nothing, not the '?' it would become.
    found_ = Edit1->TextFitsCp1251() ? search_.Find(Edit1->Text()) : std::vector<GQuestRec*>();
    // Comes after found_ is replaced, because OnData reads that vector for any row within the
    // count.
    ListBox1->SetCount(static_cast<int>(found_.size()));
    // Enter takes the first match, unless the user picks another.
    ListBox1->SetItemIndex(0);
    Label2->SetCaption(FoundCaption(found_.size()));
    // Called directly so that the button follows the new results: with no match Chosen returns
    // null and the button is disabled.
    ListBox1Click(nullptr);
}

void TFindForm::ListBox1Click(TObject* /*Sender*/) {
    BitBtn1->SetEnabled(Chosen() != nullptr);
}

void TFindForm::ListBox1DblClick(TObject* /*Sender*/) {
    // Without a selected match a double click leaves the dialog open.
    if (Chosen() != nullptr) {
        SetModalResult(mrOk);
    }
}

GQuestRec* TFindForm::Chosen() const {
    const int index = ListBox1->ItemIndex();
    // Covers both no selection, a negative index, and a row number without a match, such as 0 when
    // found_ is empty.
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) {
        return nullptr;
    }
    return found_[static_cast<std::size_t>(index)];
}

GQuestRec* FindQuestRec(const GQuestLst& book) {
    FindForm = new TFindForm(book);
    GQuestRec* chosen = nullptr;
    if (FindForm->ShowModal() == mrOk) {
        // Read before Free, since the selection and found_ go with the form. The record itself
        // belongs to the book, so the pointer stays good afterwards; any other way of closing
        // returns null.
        chosen = FindForm->Chosen();
    }
    FindForm->Free();
    FindForm = nullptr;
    return chosen;
}
