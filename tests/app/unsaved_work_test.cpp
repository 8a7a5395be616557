// Work that is not saved when the program is told to end from outside the window: signals ask
// the closing question, and where no question can be asked the book goes to the rescue file,
// which the next start offers.

#include "box_answers.h"
#include "common/without_file_override.h"
#include "core/file_lock.h"
#include "core/file_state.h"
#include "held_rescue_child.h"
#include "main_window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

const char* const kRescueFile = "TOLVANE.DAT.unsaved";
const char* const kCloseQuestion = "Записать данные на диск?";

// The sample book on disk and a journal whose re-read changes it.
class UnsavedWorkTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        WriteBytes("TOLVANE.DAT", Fixture("group-and-quest.dat"));
        WriteBytes("JOURNAL.HTM", Fixture("journal-cp1251.htm"));
    }

    // What the book holds after a re-read, as its own save writes it.
    static std::string BytesAfterReRead() {
        GQuestLst book;
        book.LoadData("TOLVANE.DAT");
        book.ReadJournal("JOURNAL.HTM");
        EXPECT_TRUE(book.SaveData("expected.dat"));
        const std::string bytes = ReadBytes("expected.dat");
        std::filesystem::remove("expected.dat");
        return bytes;
    }

    // What the book writes after it has loaded file.
    static std::string BytesAfterLoading(const std::string& file) {
        GQuestLst book;
        book.LoadData(file);
        EXPECT_TRUE(book.SaveData("expected.dat"));
        const std::string bytes = ReadBytes("expected.dat");
        std::filesystem::remove("expected.dat");
        return bytes;
    }

    void ReRead() const {
        Click(form->Button29);
        ASSERT_TRUE(form->BookChanged()) << "the journal adds nothing: no change to lose";
    }

    // Runs the event loop until the window has closed or the time is up.
    bool WaitUntilClosed(int milliseconds = 3000) const {
        QElapsedTimer timer;
        timer.start();
        while (form->Visible() && timer.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qSleep(5);
        }
        return !form->Visible();
    }

    // Answers the closing question when it comes, keeping what it asked.
    void AnswerCloseQuestion(const char* answer) {
        OnNextModal([this, answer](QWidget* box) {
            asked = BoxText(box);
            AnswerBox(box, answer);
        });
    }

    std::string asked;
};

struct SignalCase {
    const char* name;
    int signal;
    bool change;
    const char* answer;
};

class SignalClose : public UnsavedWorkTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalClose, asksTheClosingQuestionAndDoesAsAnswered) {
    const SignalCase& c = GetParam();
    const std::string before = ReadBytes("TOLVANE.DAT");
    const std::string reRead = BytesAfterReRead();
    Start();
    if (c.change) {
        ReRead();
    }
    AnswerCloseQuestion(c.answer);
    ::raise(c.signal);
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(asked, kCloseQuestion);
    const bool saved = std::string(c.answer) == "Yes";
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), saved && c.change ? reRead : before);
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
}

INSTANTIATE_TEST_SUITE_P(Table, SignalClose,
                         testing::Values(SignalCase{"termChangedYes", SIGTERM, true, "Yes"},
                                         SignalCase{"hupChangedYes", SIGHUP, true, "Yes"},
                                         SignalCase{"intChangedYes", SIGINT, true, "Yes"},
                                         SignalCase{"termChangedNo", SIGTERM, true, "No"},
                                         SignalCase{"hupUnchangedNo", SIGHUP, false, "No"},
                                         SignalCase{"termUnchangedYes", SIGTERM, false, "Yes"}),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                             return param.param.name;
                         });

TEST_F(UnsavedWorkTest, signalDuringTheEditDialogAsksOnceItHasClosed) {
    Start();
    bool waited = false;
    OnNextModal([this, &waited](QWidget* dialog) {
        ::raise(SIGTERM);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        waited = QApplication::activeModalWidget() == dialog && form->Visible();
        TypeIntoDialog("Новая", "");
        QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
        AnswerCloseQuestion("Yes");
    });
    Click(form->Button21);
    EXPECT_TRUE(waited) << "the question came on top of the dialog";
    ASSERT_TRUE(WaitUntilClosed());
    EXPECT_EQ(asked, kCloseQuestion);
    GQuestLst saved;
    saved.LoadData("TOLVANE.DAT");
    bool found = false;
    for (const GQuestRec* rec = saved.First; rec != nullptr; rec = rec->Next) {
        found = found || rec->Text == Cp1251("Новая");
    }
    EXPECT_TRUE(found) << "the group made in the dialog was not saved";
}

// A kill -9, a crash or a power cut cannot ask: within seconds of a change the work is in the
// rescue copy already, while the window runs.
TEST_F(UnsavedWorkTest, theRescueCopyIsKeptCurrentWhileTheWindowRuns) {
    Start();
    ReRead();
    QElapsedTimer waited;
    waited.start();
    while (!std::filesystem::exists(kRescueFile) && waited.elapsed() < 15000) {
        QTest::qWait(50);
    }
    EXPECT_LE(waited.elapsed(), 11000);
    EXPECT_EQ(ReadBytes(kRescueFile), BytesAfterReRead());
    EXPECT_TRUE(CloseAnswering("No"));
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
}

// stderr a pipe whose reader has gone (the launcher closed): writing to it must fail, not end
// the program with SIGPIPE before it could keep the player's work.
TEST_F(UnsavedWorkTest, aWriteToAPipeNobodyReadsFailsInsteadOfEndingTheProgram) {
    Start();
    ReRead();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    errno = 0;
    EXPECT_EQ(::write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
    EXPECT_TRUE(CloseAnswering("No"));
}

TEST_F(UnsavedWorkTest, signalAfterAFailedSaveAsksAgain) {
    ::chmod("TOLVANE.DAT", 0444); // before the load: a later chmod is another program's change
    Start();
    ReRead();
    std::string error;
    OnNextModal([&error](QWidget* box) {
        AnswerBox(box, "Yes");
        OnNextModal([&error](QWidget* errorBox) {
            error = BoxText(errorBox);
            AnswerBox(errorBox, "OK");
        });
    });
    ::raise(SIGTERM);
    EXPECT_FALSE(WaitUntilClosed(500));
    EXPECT_EQ(error, "Не могу создать файл для записи");
    AnswerCloseQuestion("No");
    ::raise(SIGTERM);
    EXPECT_TRUE(WaitUntilClosed());
    EXPECT_EQ(asked, kCloseQuestion);
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
}

// The program ends in a child process, which runs in the parent's working folder; the parent
// reads what it left. The child is a fresh run of the test program: a forked copy of Qt's
// threads could hang.
class InAChildProcess : public UnsavedWorkTest {
protected:
    static constexpr const char* kParentDir = "TOLVANE_TEST_PARENT_DIR";

    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        UnsavedWorkTest::SetUp();
        if (const char* parentDir = std::getenv(kParentDir)) {
            std::filesystem::current_path(parentDir);
            std::filesystem::remove_all(dir.Path()); // the child ends without cleaning up
        } else {
            ::setenv(kParentDir, dir.Path().c_str(), 1);
        }
    }
    void TearDown() override {
        ::unsetenv(kParentDir);
        UnsavedWorkTest::TearDown();
    }
};

class EndWithoutAsking : public InAChildProcess, public testing::WithParamInterface<bool> {
protected:
    void ExpectRescueFile(bool changed) {
        if (changed) {
            EXPECT_EQ(ReadBytes(kRescueFile), BytesAfterReRead());
        } else {
            EXPECT_FALSE(std::filesystem::exists(kRescueFile));
        }
        EXPECT_EQ(ReadBytes("TOLVANE.DAT"), Fixture("group-and-quest.dat"));
    }
};

TEST_P(EndWithoutAsking, secondSignalWhileTheQuestionIsOpen) {
    const bool change = GetParam();
    EXPECT_EXIT(
        {
            Start();
            if (change) {
                ReRead();
            }
            OnNextModal([](QWidget* box) {
                if (BoxText(box) == kCloseQuestion) {
                    ::raise(SIGTERM);
                }
            });
            ::raise(SIGTERM);
            WaitUntilClosed(5000);
            std::exit(3); // not reached: the second signal ends the program
        },
        testing::KilledBySignal(SIGTERM), "");
    ExpectRescueFile(change);
}

// What Qt does when the X connection breaks: it says so and calls exit(1).
TEST_P(EndWithoutAsking, exitWhileTheWindowIsOpen) {
    const bool change = GetParam();
    // exit() leaves the window's objects to the system: a sanitized child checks no leaks.
    const std::string lsanOptions = std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "";
    ::setenv("LSAN_OPTIONS", (lsanOptions + ":detect_leaks=0").c_str(), 1);
    EXPECT_EXIT(
        {
            Start();
            if (change) {
                ReRead();
            }
            std::exit(1);
        },
        testing::ExitedWithCode(1), "");
    ::setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
    ExpectRescueFile(change);
}

INSTANTIATE_TEST_SUITE_P(Table, EndWithoutAsking, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "changed" : "unchanged";
                         });

// A rescue child stopped, stuck or slowed by the disk holds nothing up for longer than the
// limit: the window ends it and does itself what it waited for.
bool TempFilesLeft() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().filename().string().find(".tolvane-tmp-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class StuckRescueChild : public UnsavedWorkTest, public testing::WithParamInterface<bool> {
protected:
    // A rescue copy of one re-read, then a second re-read, whose copy the child is held at.
    pid_t ChangeTwiceAndHoldTheChild() {
        ReRead();
        form->KeepRescueCopy();
        QElapsedTimer waited;
        waited.start();
        while (ReadBytes(kRescueFile) != BytesAfterReRead() && waited.elapsed() < 5000) {
            QTest::qWait(10);
        }
        EXPECT_TRUE(ReadBytes(kRescueFile) == BytesAfterReRead()) << "no copy of the first";
        // The copy has its name before its child has told the window and ended: until the
        // window has taken the report, a look starts no second child.
        while (form->WorkUnkept() && waited.elapsed() < 5000) {
            QTest::qWait(10);
            form->KeepRescueCopy();
        }
        EXPECT_FALSE(form->WorkUnkept()) << "the first copy's child never told the window";
        WriteBytes("JOURNAL.HTM", Fixture("journal-worked-example.htm"));
        Click(form->Button29);
        held.emplace();
        form->KeepRescueCopy();
        return held->Wait();
    }
    std::optional<HeldRescueChild> held;
    // The book after both re-reads, as its save writes it.
    static std::string BytesAfterBothReReads() {
        GQuestLst book;
        book.LoadData("TOLVANE.DAT");
        book.ReadJournal("JOURNAL.HTM");
        WriteBytes("second.htm", Fixture("journal-worked-example.htm"));
        book.ReadJournal("second.htm");
        std::filesystem::remove("second.htm");
        EXPECT_TRUE(book.SaveData("expected.dat"));
        const std::string bytes = ReadBytes("expected.dat");
        std::filesystem::remove("expected.dat");
        return bytes;
    }
};

// Ctrl+S saves; No at closing throws the work away, its rescue copy with it.
TEST_P(StuckRescueChild, isEndedWithinTheLimitAndTheWindowGoesOn) {
    const bool save = GetParam();
    const std::string saved = BytesAfterBothReReads();
    Start();
    const pid_t child = ChangeTwiceAndHoldTheChild();
    ASSERT_GT(child, 0);
    QElapsedTimer waited;
    waited.start();
    if (save) {
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->BookChanged());
    } else {
        EXPECT_TRUE(CloseAnswering("No"));
    }
    EXPECT_LT(waited.elapsed(), RescueWriter::kFinishMilliseconds + 1500);
    EXPECT_TRUE(ReadBytes("TOLVANE.DAT") == (save ? saved : Fixture("group-and-quest.dat")));
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
    EXPECT_FALSE(TempFilesLeft());
}

INSTANTIATE_TEST_SUITE_P(Table, StuckRescueChild, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "save" : "noAtClosing";
                         });

// Where no question can be asked any more, the window writes the copy itself.
TEST_F(InAChildProcess, aStuckRescueChildAtASecondSignalIsEndedAndTheWindowWritesTheCopy) {
    const std::string expected = BytesAfterReRead();
    EXPECT_EXIT(
        {
            Start();
            HeldRescueChild held;
            ReRead(); // the first copy, held by the child before it has a name
            form->KeepRescueCopy();
            if (held.Wait() <= 0) {
                std::exit(4);
            }
            OnNextModal([](QWidget* box) {
                if (BoxText(box) == kCloseQuestion) {
                    // A rescue that waits on past its limit ends by this instead.
                    ::alarm((RescueWriter::kFinishMilliseconds + 2000) / 1000);
                    ::raise(SIGTERM);
                }
            });
            ::raise(SIGTERM);
            WaitUntilClosed(10000);
            std::exit(3); // not reached: the second signal ends the program
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(ReadBytes(kRescueFile) == expected);
    EXPECT_FALSE(TempFilesLeft());
}

// Sets the file's modification time to the local date and time given.
void SetModified(const char* file, int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const timespec when{std::mktime(&local), 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, file, times, 0), 0);
}

// A rescue file as the program leaves it: the book after a re-read, newer than the data file.
class Recovery : public UnsavedWorkTest {
protected:
    void SetUp() override {
        UnsavedWorkTest::SetUp();
        WriteBytes(kRescueFile, BytesAfterReRead());
        rescued = BytesAfterLoading(kRescueFile);
        SetModified("TOLVANE.DAT", 2026, 12, 24, 17, 30);
        RecordDataFileState(kRescueFile);
        SetModified(kRescueFile, 2026, 12, 24, 18, 5);
    }

    // Records beside the copy, as the program does, that its book came from TOLVANE.DAT as it
    // is now.
    static void RecordDataFileState(const std::string& copy) {
        WriteBytes(copy + ".state", FileStateText(StateOfPath("TOLVANE.DAT")));
    }

    // Starts the window, answering the offer; true when it was made before the window showed.
    bool StartAnswering(const char* answer) {
        bool beforeWindow = false;
        OnNextModal([this, answer, &beforeWindow](QWidget* box) {
            asked = BoxText(box);
            beforeWindow = form == nullptr || !form->Visible();
            AnswerBox(box, answer);
        });
        form = nullptr;
        Start();
        return beforeWindow;
    }

    // Restores the copy, and answers No to the question "Записать" asks first.
    void ExpectTheSaveAfterYesAsksFirst() {
        const std::string onDisk = ReadBytes("TOLVANE.DAT");
        BoxAnswers boxes({"Yes", "No"});
        form = nullptr;
        Start();
        Click(form->Button28);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(),
                  (Lines{"Найдены несохранённые данные (24.12.2026 18:05). Восстановить их?",
                         "Файл данных TOLVANE.DAT изменён другой программой после загрузки. "
                         "Заменить его?"}));
        EXPECT_EQ(ReadBytes("TOLVANE.DAT"), onDisk);
    }

    std::string rescued;
};

TEST_F(Recovery, yesLoadsTheRescueFileAndTheNextSaveRemovesIt) {
    EXPECT_TRUE(StartAnswering("Yes"));
    EXPECT_EQ(asked, "Найдены несохранённые данные (24.12.2026 18:05). Восстановить их?");
    EXPECT_TRUE(form->BookChanged()) << "the restored work is on disk only in the rescue file";
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), Fixture("group-and-quest.dat"));
    Click(form->Button28);
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), rescued);
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
    EXPECT_FALSE(form->BookChanged());
}

// The restored book stands for TOLVANE.DAT, not for its rescue copy: another program's later
// change to the data file is noticed by the save.
TEST_F(Recovery, afterYesASaveOverAFileChangedSinceAsksFirst) {
    EXPECT_TRUE(StartAnswering("Yes"));
    SetModified("TOLVANE.DAT", 2026, 12, 24, 18, 30);
    std::string question;
    OnNextModal([&question](QWidget* box) {
        question = BoxText(box);
        AnswerBox(box, "No");
    });
    Click(form->Button28);
    EXPECT_EQ(question,
              "Файл данных TOLVANE.DAT изменён другой программой после загрузки. Заменить его?");
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), Fixture("group-and-quest.dat"));
}

// No at closing throws the restored work away, and its rescue copy with it.
TEST_F(Recovery, yesAndThenNoAtClosingRemovesIt) {
    EXPECT_TRUE(StartAnswering("Yes"));
    EXPECT_TRUE(CloseAnswering("No"));
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), Fixture("group-and-quest.dat"));
}

// One that the player did not restore is not the window's to remove.
TEST_F(Recovery, noAtClosingLeavesACopyThatWasNotRestored) {
    const std::string copy = ReadBytes(kRescueFile);
    std::filesystem::rename(kRescueFile, "held-aside");
    Start();
    std::filesystem::rename("held-aside", kRescueFile);
    ReRead();
    EXPECT_TRUE(CloseAnswering("No"));
    EXPECT_EQ(ReadBytes(kRescueFile), copy);
}

TEST_F(Recovery, noRemovesItAndLoadsTheDataFile) {
    EXPECT_TRUE(StartAnswering("No"));
    EXPECT_EQ(asked, "Найдены несохранённые данные (24.12.2026 18:05). Восстановить их?");
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
    EXPECT_FALSE(form->BookChanged());
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), Fixture("group-and-quest.dat"));
}

TEST_F(Recovery, isOfferedWithoutADataFile) {
    std::filesystem::remove("TOLVANE.DAT");
    EXPECT_TRUE(StartAnswering("Yes"));
    EXPECT_EQ(asked, "Найдены несохранённые данные (24.12.2026 18:05). Восстановить их?");
    EXPECT_TRUE(CloseAnswering("Yes"));
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), rescued);
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
}

// Each copy of the program that died left its own: every one is offered, newest first.
TEST_F(Recovery, everyCopyIsOfferedInTurnNewestFirst) {
    const std::string second = std::string(kRescueFile) + ".2";
    WriteBytes(second, Fixture("group-and-quest.dat"));
    RecordDataFileState(second);
    const std::string expected = BytesAfterLoading(second);
    SetModified(second.c_str(), 2026, 12, 24, 17, 45);
    BoxAnswers boxes({"No", "Yes"});
    form = nullptr;
    Start();
    EXPECT_EQ(boxes.Texts(),
              (Lines{"Найдены несохранённые данные (24.12.2026 18:05). Восстановить их?",
                     "Найдены несохранённые данные (24.12.2026 17:45). Восстановить их?"}));
    EXPECT_FALSE(std::filesystem::exists(kRescueFile));
    EXPECT_TRUE(form->BookChanged());
    Click(form->Button28);
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), expected);
    EXPECT_FALSE(std::filesystem::exists(second));
}

// The copy of a program still running (one that restored it) is its own: not offered.
TEST_F(Recovery, aCopyHeldByARunningProgramIsNotOffered) {
    FileLock held;
    ASSERT_EQ(held.TryLock(kRescueFile), FileLock::Result::Locked);
    Start();
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(form->BookChanged());
    EXPECT_EQ(ReadBytes(kRescueFile), BytesAfterReRead());
}

// The copy of a running program that removes it (its save) just as the start looks at it: passed
// over, with no box calling it damaged.
TEST_F(Recovery, aCopyRemovedWhileItIsLookedAtIsPassedOverWithoutABox) {
    int locks = 0;
    SetFlockFunction([&locks](int fd, int operation) {
        if (++locks == 1) {
            std::filesystem::remove(kRescueFile);
        }
        return ::flock(fd, operation);
    });
    BoxAnswers boxes({});
    form = nullptr;
    Start();
    QApplication::processEvents();
    SetFlockFunction(::flock);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(boxes.Texts(), Lines{});
    EXPECT_FALSE(form->BookChanged());
}

// A copy whose book came from another state of TOLVANE.DAT than the one there now (another
// program saved since, or a copy of an earlier version, which records none): the save asks
// before replacing what is there.
TEST_F(Recovery, aCopyMadeFromAnotherStateOfTheDataFileAsksBeforeTheSave) {
    WriteBytes("TOLVANE.DAT", Fixture("empty-book.dat"));
    ExpectTheSaveAfterYesAsksFirst();
}

TEST_F(Recovery, aCopyThatRecordsNoStateAsksBeforeTheSave) {
    std::filesystem::remove(std::string(kRescueFile) + ".state");
    ExpectTheSaveAfterYesAsksFirst();
}

// No judgement by the clocks: a copy older than the data file (a clock set back, a dual boot)
// is offered all the same.
TEST_F(Recovery, anOlderRescueFileIsOfferedAllTheSame) {
    SetModified(kRescueFile, 2026, 12, 24, 17, 0);
    EXPECT_TRUE(StartAnswering("Yes"));
    EXPECT_EQ(asked, "Найдены несохранённые данные (24.12.2026 17:00). Восстановить их?");
    EXPECT_TRUE(CloseAnswering("Yes"));
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), rescued);
}

// A damaged data file restored from its rescue copy is still kept as .bad by the first save.
TEST_F(Recovery, aDamagedDataFileRestoredFromItsCopyIsStillKeptAsBad) {
    const std::string damaged = Fixture("group-and-quest.dat").substr(0, 100);
    WriteBytes("TOLVANE.DAT", damaged);
    RecordDataFileState(kRescueFile);
    BoxAnswers boxes({"OK", "Yes"});
    form = nullptr;
    Start();
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0].rfind("Файл данных TOLVANE.DAT повреждён", 0), 0u);
    Click(form->Button28);
    EXPECT_EQ(ReadBytes("TOLVANE.DAT.bad"), damaged);
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), rescued);
}

TEST_F(Recovery, noInAReadOnlyFolderSaysTheCopyStays) {
    ::chmod(dir.Path().c_str(), 0555);
    {
        const WithoutFileOverride asAUser;
        BoxAnswers boxes({"No", "OK"});
        form = nullptr;
        Start();
        EXPECT_EQ(boxes.Texts(),
                  (Lines{"Найдены несохранённые данные (24.12.2026 18:05). Восстановить их?",
                         std::string("Не могу удалить файл TOLVANE.DAT.unsaved: ") +
                             std::strerror(EACCES)}));
    }
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadBytes(kRescueFile), BytesAfterReRead());
}

// A rescue copy that cannot be used is not offered; it stays as it is, and nothing is done to
// the data file because of it.
struct FaultyCopyCase {
    const char* name;
    std::function<void()> make;
};

void PrintTo(const FaultyCopyCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultyRescueFile : public UnsavedWorkTest,
                         public testing::WithParamInterface<FaultyCopyCase> {};

TEST_P(FaultyRescueFile, isNamedAndLeftAndTheDataFileKept) {
    GetParam().make();
    const auto copyType = std::filesystem::symlink_status(kRescueFile).type();
    const bool regular = copyType == std::filesystem::file_type::regular;
    const auto copyMode = std::filesystem::status(kRescueFile).permissions();
    const std::string copyBytes = regular ? ReadBytesWhateverTheMode(kRescueFile) : std::string();
    {
        const WithoutFileOverride asAUser;
        BoxAnswers boxes({"OK"});
        Start();
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), Lines{"Не могу восстановить несохранённые данные: файл "
                                       "TOLVANE.DAT.unsaved повреждён или не читается. Он "
                                       "оставлен на диске как есть."});
    }
    EXPECT_FALSE(form->BookChanged());
    ReRead();
    Click(form->Button28);
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), BytesAfterReRead());
    EXPECT_FALSE(std::filesystem::exists("TOLVANE.DAT.bad"));
    EXPECT_EQ(std::filesystem::symlink_status(kRescueFile).type(), copyType);
    if (regular) {
        EXPECT_EQ(std::filesystem::status(kRescueFile).permissions(), copyMode);
        EXPECT_EQ(ReadBytesWhateverTheMode(kRescueFile), copyBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultyRescueFile,
    testing::Values(
        FaultyCopyCase{"empty", [] { WriteBytes(kRescueFile, ""); }},
        FaultyCopyCase{
            "truncated",
            [] { WriteBytes(kRescueFile, Fixture("group-and-quest.dat").substr(0, 100)); }},
        FaultyCopyCase{"garbage", [] { WriteBytes(kRescueFile, std::string(64, '\xFF')); }},
        FaultyCopyCase{"unreadable",
                       [] {
                           WriteBytes(kRescueFile, Fixture("group-and-quest.dat"));
                           ::chmod(kRescueFile, 0200);
                       }},
        FaultyCopyCase{"folder", [] { std::filesystem::create_directory(kRescueFile); }}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
