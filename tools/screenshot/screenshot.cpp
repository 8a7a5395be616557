// Renders the main window holding a sample book to a PNG, for the README:
//   tolvane_screenshot <journal.htm> <out.png>
// It builds the book in a temporary folder from the journal, so the picture always shows
// what the current code draws.

#include "app/main_form.h"
#include "core/cp1251.h"
#include "forms/application.h"
#include "forms/buttons.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <filesystem>

namespace {

// The record is linked into the chain from book.First under a fresh id: LastId is raised first, so
// a LastId of 7 gives the new record 8. A null owner skips the AssignTo step.
GQuestRec* Add(GQuestLst& book, RecordKind kind, const char* name, GQuestRec* owner) {
    auto* rec = new GQuestRec("", Cp1251(name), kind);
    rec->InsertNew(book.First, ++book.LastId);
    if (owner != nullptr) {
        rec->AssignTo(owner);
    }
    return rec;
}

// Files the n-th free entry of the chain under quest.
void File(GQuestLst& book, int n, GQuestRec* quest) {
    // n counts from zero and drops only on free entries, since the Kind test short-circuits: n = 1
    // passes over the first free entry and takes the second. Each call counts again from the head,
    // by the kinds records have at that moment. With too few free entries nothing is filed.
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkFreeEntry && n-- == 0) {
            rec->AssignTo(quest);
            return;
        }
    }
}

void MakeSampleBook(const std::string& journal) {
    GQuestLst book;
    book.ReadJournal(journal);
    // Groups come before quests because the returned pointers serve as owners below.
    GQuestRec* town = Add(book, qkGroup, "Сейран", nullptr);
    GQuestRec* guild = Add(book, qkGroup, "Гильдия картографов", nullptr);
    Add(book, qkGroup, "Разное", nullptr);
    GQuestRec* parcel = Add(book, qkQuest, "Пакет для Келлана", town);
    GQuestRec* ring = Add(book, qkQuest, "Кольцо хозяйки таверны", town);
    GQuestRec* mine = Add(book, qkQuest, "План старой шахты", guild);
    ring->Done = true;
    ring->Note = Cp1251("Кольцо нашлось под лестницей.");
    File(book, 1, parcel);
    File(book, 2, parcel);
    File(book, 3, ring);
    File(book, 4, ring);
    File(book, 5, mine);
    File(book, 6, mine);
    town->Expanded = true;
    guild->Expanded = true;
    parcel->Expanded = true;
    mine->Expanded = true;
    // The name is relative, so the book lands in the current folder, which main has already
    // switched to the temporary one.
    book.SaveData("TOLVANE.DAT");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <journal.htm> <out.png>\n", argv[0]);
        return 2;
    }
    // Both paths are made absolute before setCurrent; afterwards a relative argument would resolve
    // inside the temporary folder.
    const QString journal = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    TApplication application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    std::filesystem::copy_file(journal.toStdString(), "JOURNAL.HTM");
    MakeSampleBook("JOURNAL.HTM");

    Application->SetTitle("Tolvane");
    Application->CreateForm(MainFrom);
    MainFrom->Button13->SetDown(true);
    MainFrom->Button13Click(nullptr);
    MainFrom->Button33->SetDown(true);
    MainFrom->Button33Click(nullptr);
    MainFrom->Show();
    // Selects the first child of the first top-level node, so the tree must already be filled.
    MainFrom->TreeView14->SetSelected(MainFrom->TreeView14->TopItem(0)->Item(0));
    MainFrom->ListBox34->SetItemIndex(2);
    MainFrom->ListBox34Click(nullptr);
    // Lets pending events, such as layout, run before the window is grabbed.
    QApplication::processEvents();
    const bool saved = MainFrom->Widget()->grab().save(out, "PNG");
    MainFrom->Free();
    return saved ? 0 : 1;
}
