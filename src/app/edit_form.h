#pragma once

#include "forms/form.h"
#include "quest/quest_rec.h"

#include <cstdint>

class TBitBtn;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;

enum EditMode : std::uint8_t {
    emNewGroup = 0,
    emNewQuest = 1,
    emEditGroup = 2,
    emEditQuest = 3,
    emEditEntry = 4,
};

// The modal dialog in which groups and quests are named and notes are written.
class TEditForm : public TForm {
public:
    TGroupBox* GroupBox1;
    TMemo* Memo1;
    TEdit* Edit1;
    TMemo* Memo2;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;

    TEditForm();

    // The save button is enabled exactly while Memo1 holds a character.
    void Memo1Change(TObject* Sender);
};

// Runs the dialog for one record: 1 when the user saved, 2 when the dialog ended any other
// way. In the two new modes rec is null on entry and holds the new record after a save; in
// the edit modes rec is the record to change.
int EditQuestRec(GQuestRec*& rec, EditMode mode);

// The dialog while EditQuestRec runs.
extern TEditForm* EditForm;
