// " Резервные копии" (Ctrl+Shift+O) through the real window, by the keyboard: the backups the
// saves kept, newest first with their local times and counts, the chosen one brought back as
// the book that Ctrl+S writes and Ctrl+Z takes back, a damaged or empty one shown and never
// taken, a linked folder never listed, and Esc leaving the book as it was.

#include "main_window_fixture.h"

#include "app/backups_form.h"
#include "core/backup_files.h"
#include "core/file_read.h"
#include "forms/label.h"
#include "forms/virtual_list_box.h"
#include "quest/save_faults/saved_books.h"
#include "support/gui_helpers.h"

#include <QApplication>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// 2026-12-26 18:05:33 UTC: 21:05:33 in Moscow, where the tests keep their clocks.
constexpr std::time_t kFirstSave = 1798308333;

class Backups : public MainWindowTest {
protected:
    std::time_t clock = kFirstSave;
    std::string zoneBefore;

    void SetUp() override {
        MainWindowTest::SetUp();
        if (const char* zone = std::getenv("TZ")) {
            zoneBefore = zone;
        }
        ::setenv("TZ", "Europe/Moscow", 1);
        ::tzset();
        SetBackupClock([this] { return clock; });
        WriteSmallBook("заметка");
        Start();
    }
    void TearDown() override {
        SetBackupClock(nullptr);
        if (zoneBefore.empty()) {
            ::unsetenv("TZ");
        } else {
            ::setenv("TZ", zoneBefore.c_str(), 1);
        }
        ::tzset();
        MainWindowTest::TearDown();
    }

    using MainWindowTest::Press;

    // Saves by Ctrl+S a minute after the last save, and returns what the file holds.
    std::string Save() {
        Press(Qt::Key_S, Qt::ControlModifier);
        clock += 60;
        return ReadBytes("TOLVANE.DAT");
    }

    // The completed or current status of quest toggled, as Ctrl+D does on its node.
    void Toggle(const std::string& quest) const {
        ClickNode(Record(quest));
        Press(Qt::Key_D, Qt::ControlModifier);
    }

    // Ctrl+Shift+O, inside run on the dialog, and back once it has closed.
    void InBackups(std::function<void()> inside) {
        bool ran = false;
        AnswerModal([&ran, inside = std::move(inside)](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle().toStdString(), " Резервные копии");
            ASSERT_NE(BackupsForm, nullptr);
            ran = true;
            inside();
            if (BackupsForm->ModalResult() == 0) {
                BackupsForm->Close();
            }
        });
        Press(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(ran);
        EXPECT_EQ(BackupsForm, nullptr) << "the dialog is still up";
        form->Widget()->activateWindow();
        QApplication::processEvents();
    }

    static void DialogKey(Qt::Key key) { QTest::keyClick(BackupsForm->ListBox1->Widget(), key); }

    // Waits until every count has arrived, as the player watches the list fill.
    static void WaitForCounts() {
        EXPECT_TRUE(QTest::qWaitFor([] { return BackupsForm->AllCounted(); }, 5000));
    }

    static Lines Rows() {
        Lines rows;
        const QAbstractItemModel* model =
            qobject_cast<QListView*>(BackupsForm->ListBox1->Widget())->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            rows.push_back(model->data(model->index(i, 0)).toString().toStdString());
        }
        return rows;
    }

    static std::string Difference() { return Cp1251ToUtf8(BackupsForm->Label2->Caption()); }

    // Ctrl+Shift+O shows "no backups", and Enter takes nothing.
    void ExpectNoBackupsShown();

    // Three saves, each after a change: the file the first replaced, the book Start loaded, is
    // the oldest backup. The bytes of the book of each save, the first the loaded one's.
    std::vector<std::string> SaveThreeTimes() {
        std::vector<std::string> books{ReadBytes("TOLVANE.DAT")};
        Press(Qt::Key_3, Qt::ControlModifier); // every quest, the completed one too
        Toggle("Поиск");
        books.push_back(Save());
        Toggle("Старый");
        books.push_back(Save());
        Toggle("Поиск");
        books.push_back(Save());
        return books;
    }
};

TEST_F(Backups, theOldestChosenIsWhatCtrlSWritesAndCtrlZTakesItBack) {
    const std::vector<std::string> books = SaveThreeTimes();
    Lines rows;
    int redrawn = 0;
    InBackups([&] {
        // The rows shown are told when their counts arrive, not only the rows asked for later.
        const QSignalSpy changed(qobject_cast<QListView*>(BackupsForm->ListBox1->Widget())->model(),
                                 &QAbstractItemModel::dataChanged);
        WaitForCounts();
        QApplication::processEvents();
        redrawn = static_cast<int>(changed.count());
        rows = Rows();
        DialogKey(Qt::Key_End);
        EXPECT_TRUE(QTest::qWaitFor([] { return BackupsForm->Chosen() != nullptr; }, 5000));
        DialogKey(Qt::Key_Return);
    });
    EXPECT_EQ(rows, (Lines{"26.12.2026 21:07:33  — групп 3, квестов 2, записей 3",
                           "26.12.2026 21:06:33  — групп 3, квестов 2, записей 3",
                           "26.12.2026 21:05:33  — групп 3, квестов 2, записей 3"}));
    EXPECT_TRUE(form->BookChanged());
    EXPECT_EQ(Cp1251ToUtf8(form->UndoCaption()),
              "Отменить: Восстановить копию от 26.12.2026 21:05");
    EXPECT_EQ(Save(), books[0]) << "the restored book is not the oldest backup's";
    EXPECT_FALSE(form->BookChanged());
    EXPECT_EQ(ReadBytes(ListBackups("TOLVANE.DAT").front().path), books[3])
        << "the book the save replaced is no backup";

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Save(), books[3]) << "undo did not give the book of before the restore";
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Save(), books[0]);
}

// From a slow disk (20 ms a read): the rows are there before any count, and the rows shown are
// redrawn as the counts arrive.
TEST_F(Backups, theListShowsAtOnceAndItsRowsAsTheirCountsArrive) {
    SaveThreeTimes();
    SetReadFunction([](int fd, void* data, std::size_t size) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ::read(fd, data, size);
    });
    Lines first;
    Lines counted;
    int redrawn = 0;
    InBackups([&] {
        const QSignalSpy changed(qobject_cast<QListView*>(BackupsForm->ListBox1->Widget())->model(),
                                 &QAbstractItemModel::dataChanged);
        first = Rows();
        WaitForCounts();
        QApplication::processEvents();
        redrawn = static_cast<int>(changed.count());
        counted = Rows();
        DialogKey(Qt::Key_Escape);
    });
    SetReadFunction(::read);
    EXPECT_EQ(first, (Lines{"26.12.2026 21:07:33  — …", "26.12.2026 21:06:33  — …",
                            "26.12.2026 21:05:33  — …"}));
    EXPECT_EQ(counted.back(), "26.12.2026 21:05:33  — групп 3, квестов 2, записей 3");
    EXPECT_GT(redrawn, 0) << "the counts arrived but the rows shown were not redrawn";
}

// A backup with an entry fewer and a note of its own, against the book now.
TEST_F(Backups, theSelectedBackupsDifferenceFromTheBook) {
    GQuestLst older;
    older.LoadData("TOLVANE.DAT");
    for (GQuestRec* rec = older.First->Next; rec != nullptr; rec = rec->Next) {
        if (rec->Text == Cp1251("Запись о поиске")) {
            rec->Note = Cp1251("другая");
        }
        if (rec->Text == Cp1251("Свободная 2")) {
            rec->Unlink();
            delete rec;
            break;
        }
    }
    std::filesystem::create_directory(BackupFolderOf("TOLVANE.DAT"));
    WriteBytes(BackupFolderOf("TOLVANE.DAT") + "/" + BackupName("TOLVANE.DAT", {kFirstSave, 0}),
               BytesOf(older));
    std::string shown;
    InBackups([&] {
        EXPECT_TRUE(
            QTest::qWaitFor([] { return Difference().find("читаю") == std::string::npos; }, 5000));
        shown = Difference();
        DialogKey(Qt::Key_Escape);
    });
    EXPECT_EQ(shown, "Против книги сейчас:\nзаписей, которых нет в книге: 0\n"
                     "записей книги, которых нет в копии: 1\nизменённых примечаний: 1");
}

// What spoils the newest backup, given the book it held.
struct SpoiledCase {
    const char* name;
    std::string (*spoiled)(const std::string& book);
};

void PrintTo(const SpoiledCase& c, std::ostream* os) {
    *os << c.name;
}

class SpoiledBackup : public Backups, public testing::WithParamInterface<SpoiledCase> {};

TEST_P(SpoiledBackup, isShownAsDamagedAndEnterDoesNotTakeIt) {
    const std::vector<std::string> books = SaveThreeTimes();
    const std::string newest = ListBackups("TOLVANE.DAT").front().path;
    WriteBytes(newest, GetParam().spoiled(books[2]));
    Lines rows;
    std::string shown;
    bool enabled = true;
    bool ended = true;
    InBackups([&] {
        WaitForCounts();
        rows = Rows();
        shown = Difference();
        enabled = BackupsForm->BitBtn1->Enabled();
        DialogKey(Qt::Key_Return);
        ended = BackupsForm->ModalResult() != 0;
        QListView* list = qobject_cast<QListView*>(BackupsForm->ListBox1->Widget());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualRect(list->model()->index(0, 0)).center());
        ended = ended || BackupsForm->ModalResult() != 0;
        DialogKey(Qt::Key_Escape);
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "26.12.2026 21:07:33  — повреждена, не читается");
    EXPECT_EQ(shown, "Копия повреждена или не читается: её нельзя восстановить.");
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(ended) << "the damaged backup was taken";
    EXPECT_FALSE(form->BookChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpoiledBackup,
    testing::Values(SpoiledCase{"cutShortInsideItsLastRecord",
                                [](const std::string& book) {
                                    return book.substr(0, book.size() - 5);
                                }},
                    SpoiledCase{"empty", [](const std::string&) { return std::string(); }}),
    [](const testing::TestParamInfo<SpoiledCase>& row) { return std::string(row.param.name); });

TEST_F(Backups, escapeChangesNothing) {
    SaveThreeTimes();
    const std::uint64_t place = form->History().Place();
    InBackups([] {
        DialogKey(Qt::Key_End);
        DialogKey(Qt::Key_Escape);
    });
    EXPECT_EQ(form->History().Place(), place);
    EXPECT_FALSE(form->BookChanged());
}

// No folder, or a link in its place (to another game's backups, say), which is no folder of
// this book's backups.
TEST_F(Backups, withoutBackupsTheDialogSaysSoAndTakesNothing) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a link in the folder's place" : "no folder");
        if (linked) {
            std::filesystem::create_directory("OTHER-GAME");
            WriteBytes("OTHER-GAME/" + BackupName("TOLVANE.DAT", {kFirstSave, 0}),
                       ReadBytes("TOLVANE.DAT"));
            std::filesystem::create_directory_symlink("OTHER-GAME", BackupFolderOf("TOLVANE.DAT"));
        }
        ExpectNoBackupsShown();
    }
}

void Backups::ExpectNoBackupsShown() {
    std::string caption;
    Lines rows{"?"};
    InBackups([&] {
        caption = Cp1251ToUtf8(BackupsForm->Label1->Caption());
        rows = Rows();
        DialogKey(Qt::Key_Return);
        EXPECT_EQ(BackupsForm->ModalResult(), 0);
        DialogKey(Qt::Key_Escape);
    });
    EXPECT_EQ(caption, "Резервных копий нет");
    EXPECT_EQ(rows, Lines{});
    EXPECT_FALSE(form->History().CanUndo());
}

// A read the kernel holds, as on a failing disk, on the reader's thread only: it returns once
// let go, or by itself after 4 s, as a disk that answers at last. The reads made on that
// thread are counted as they begin and as they return.
class HeldRead {
public:
    HeldRead() {
        SetReadFunction([state = state_, window = std::this_thread::get_id()](
                            int fd, void* data, std::size_t size) -> ssize_t {
            if (std::this_thread::get_id() == window) {
                return ::read(fd, data, size);
            }
            std::unique_lock lock(state->mutex);
            ++state->begun;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::seconds(4), [&] { return state->letGo; });
            ++state->returned;
            return ::read(fd, data, size);
        });
    }
    ~HeldRead() {
        LetGo();
        SetReadFunction(::read);
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // Whether a read has begun, waiting for one a while, and is held still.
    bool Held() const {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, std::chrono::seconds(2), [&] { return state_->begun > 0; });
        return state_->begun > state_->returned;
    }
    void LetGo() {
        const std::lock_guard lock(state_->mutex);
        state_->letGo = true;
        state_->changed.notify_all();
    }
    int Reads() const {
        const std::lock_guard lock(state_->mutex);
        return state_->begun;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int begun = 0;
        int returned = 0;
        bool letGo = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Closed while its reader waits on a disk that does not answer: the dialog closes at once,
// without waiting for the read, the window saves as usual meanwhile, and once the read comes
// back the reader reads nothing more, neither that backup's difference nor another backup.
TEST_F(Backups, closedWhileAReadIsHeldClosesAtOnceAndTheWindowStillSaves) {
    const std::string folder = BackupFolderOf("TOLVANE.DAT");
    std::filesystem::create_directory(folder);
    const std::string book = ReadBytes("TOLVANE.DAT");
    for (int i = 0; i < 30; ++i) {
        WriteBytes(folder + "/" + BackupName("TOLVANE.DAT", {kFirstSave + 60 * i, 0}), book);
    }
    auto held = std::make_unique<HeldRead>();
    bool allCounted = true;
    bool heldWhenClosed = false;
    const auto opened = std::chrono::steady_clock::now();
    InBackups([&] {
        EXPECT_TRUE(held->Held()) << "the reader never read";
        allCounted = BackupsForm->AllCounted();
        DialogKey(Qt::Key_Escape);
    });
    const auto closed = std::chrono::steady_clock::now();
    heldWhenClosed = held->Held();
    EXPECT_TRUE(heldWhenClosed) << "the read was let go before the dialog had closed";
    EXPECT_LT(closed - opened, std::chrono::seconds(3)) << "closing waited for the read";
    EXPECT_FALSE(allCounted);
    EXPECT_FALSE(form->History().CanUndo());

    Press(Qt::Key_3, Qt::ControlModifier);
    Toggle("Поиск");
    EXPECT_TRUE(form->BookChanged());
    EXPECT_NE(Save(), book) << "the window did not save while the reader was held";
    EXPECT_FALSE(form->BookChanged());

    const int readsWhenLetGo = held->Reads();
    held->LetGo();
    // The backup read when it was held is finished, and no other read is begun.
    QTest::qWait(300);
    EXPECT_EQ(held->Reads(), readsWhenLetGo) << "the reader went on after the dialog closed";
    held.reset();
}

} // namespace
