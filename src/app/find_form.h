#pragma once

#include "app/text_search.h"
#include "forms/form.h"
#include "quest/quest_lst.h"

#include <vector>

class TBitBtn;
class TEdit;
class TGroupBox;
class TLabel;
class TVirtualListBox;

// The modal dialog " Поиск": a text, and every record that holds it in any case, listed by
// kind and text as the text is typed.
class TFindForm : public TForm {
public:
    TGroupBox* GroupBox1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TVirtualListBox* ListBox1;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;

    explicit TFindForm(const GQuestLst& book);

    void Edit1Change(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);

    // The record of the selected row, or nullptr.
    GQuestRec* Chosen() const;
    // The records listed now, in their order.
    const std::vector<GQuestRec*>& Found() const { return found_; }

private:
    RecordSearch search_;
    std::vector<GQuestRec*> found_;
};

// Runs the dialog over book: the record the user chose, or nullptr when the dialog ended
// without a choice.
GQuestRec* FindQuestRec(const GQuestLst& book);

// The dialog while FindQuestRec runs.
extern TFindForm* FindForm;
