/*
 * Runs one modal dialog that creates a record or changes an existing one. EditQuestRec builds the
 * form, fills its fields from the record, or with nothing for a new one, and copies them back only
 * when ShowModal returns mrOk. The mode decides the caption, which fields are written and whether
 * a record is allocated. The global EditForm points at the form for the length of that call.
 */
#include "app/edit_form.h"

#include "app/dialog_controls.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/group_box.h"
#include "forms/label.h"

#include <memory>

TEditForm* EditForm = nullptr;

namespace {

TMemo* FieldMemo(TWinControl* parent, int top, int tab) {
    auto* memo = new TMemo(parent);
    memo->SetBounds(8, top, 329, 113);
    memo->SetScrollBars(ssVertical);
    memo->SetTabOrder(tab);
    return memo;
}

const char* CaptionOf(EditMode mode) {
    switch (mode) {
    case emNewGroup:
        return " Новая группа";
    case emNewQuest:
        return " Новый квест";
    case emEditGroup:
        return " Редактирование группы";
    case emEditQuest:
        return " Редактирование квеста";
    case emEditEntry:
        return " Редактирование записи";
    }
    // Reached only by a value outside the enumeration, which EditQuestRec turns away before asking
    // for a caption.
    return "";
}

// The dialog lives for one call of EditQuestRec, and EditForm names it meanwhile.
struct FreeEditForm {
    // Runs on every way out of EditQuestRec, an exception included, so EditForm does not keep
    // pointing at a freed form.
    void operator()(TEditForm* form) const {
        form->Free();
        EditForm = nullptr;
    }
};

} // namespace

TEditForm::TEditForm() {
    GroupBox1 = DialogFrame(*this);
    Label1 = FieldLabel(GroupBox1, 12, 26, Cp1251("Дата"));
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(8, 28, 329, 21);
    Edit1->SetReadOnly(true);
    Edit1->SetColor(clBtnFace);
    Edit1->SetTabOrder(0);
    Label2 = FieldLabel(GroupBox1, 56, 76, Cp1251("Наименование"));
    Memo1 = FieldMemo(GroupBox1, 72, 1);
    Memo1->OnChange = [this](TObject* sender) { Memo1Change(sender); };
    Label3 = FieldLabel(GroupBox1, 192, 70, Cp1251("Комментарий"));
    Memo2 = FieldMemo(GroupBox1, 208, 2);
    BitBtn1 = DialogButton(GroupBox1, 54, "Сохранить", bkOK, 3);
    // Matches the empty Memo1 of a new form; from here on Memo1Change decides.
    BitBtn1->SetEnabled(false);
    BitBtn2 = DialogButton(GroupBox1, 194, "Отменить", bkCancel, 4);
    SetActiveControl(Memo2);

    // Each field by its label, for screen readers.
    Edit1->SetAccessibleName(Label1->Caption());
    Memo1->SetAccessibleName(Label2->Caption());
    Memo2->SetAccessibleName(Label3->Caption());
    BitBtn1->SetAccessibleName(BitBtn1->Caption());
    BitBtn2->SetAccessibleName(BitBtn2->Caption());
}

void TEditForm::Memo1Change(TObject* /*Sender*/) {
    // Only emptiness counts: a single blank is enough to enable the button.
    BitBtn1->SetEnabled(!Memo1->Text().empty());
}

int EditQuestRec(GQuestRec*& rec, EditMode mode) {
    const std::unique_ptr<TEditForm, FreeEditForm> dialog(new TEditForm);
    EditForm = dialog.get();
    int result = mrCancel;
    // A mode above 4 shows no dialog, leaves rec alone and returns mrCancel.
    if (mode <= emEditEntry) {
        const bool creating = mode == emNewGroup || mode == emNewQuest;
        EditForm->SetCaption(Cp1251(CaptionOf(mode)));
        if (mode == emEditEntry) {
            EditForm->Memo1->SetReadOnly(true);
            EditForm->Memo1->SetColor(clBtnFace);
        }
        // rec may be null while creating, so it is read only in the edit modes.
        EditForm->Edit1->SetText(creating ? std::string_view() : rec->Date);
        EditForm->Memo1->SetText(creating ? std::string_view() : rec->Text);
        EditForm->Memo2->SetText(creating ? std::string_view() : rec->Note);
        if (creating) {
            EditForm->SetActiveControl(EditForm->Memo1);
        }
        result = EditForm->ShowModal();
        if (result == mrOk) {
            switch (mode) {
            case emNewGroup:
            case emNewQuest:
                // The caller owns the new record, which is not linked into a book here. Its date
                // is empty: Edit1 was cleared above and is read-only.
                rec = new GQuestRec(EditForm->Edit1->Text(), EditForm->Memo1->Text(),
                                    mode == emNewGroup ? qkGroup : qkQuest);
                rec->Note = EditForm->Memo2->Text();
                break;
            case emEditGroup:
            case emEditQuest:
                rec->Text = EditForm->Memo1->Text();
                rec->Note = EditForm->Memo2->Text();
                break;
            case emEditEntry:
                // Memo1 was read-only in this mode, so the entry's text is left out.
                rec->Note = EditForm->Memo2->Text();
                break;
            }
        } else {
            // Folds every other modal result into one value for the caller.
            result = mrCancel;
        }
    }
    return result;
}
