// Two copies of the program, or another program, writing the one data file: the window asks
// before it replaces a file that changed after it loaded or last saved it.

#include "box_answers.h"
#include "main_window_fixture.h"

#include "forms/bit_btn.h"

#include <QApplication>
#include <QTest>

namespace {

const std::string kChanged =
    "Файл данных TOLVANE.DAT изменён другой программой после загрузки. Заменить его?";
const std::string kSaveQuestion = "Записать данные на диск?";
using Texts = std::vector<std::string>;

class SharedDataFile : public MainWindowTest {
protected:
    // What a second copy of the program does: loads the file, adds an entry and saves.
    static std::string SaveFromAnotherCopy(const std::string& text) {
        GQuestLst other;
        other.LoadData("TOLVANE.DAT");
        auto* rec = new GQuestRec("1 June", Cp1251(text), qkFreeEntry);
        rec->InsertNew(other.First, other.TakeId());
        EXPECT_TRUE(other.SaveData("TOLVANE.DAT"));
        return ReadBytes("TOLVANE.DAT");
    }

    // The window's book as a file of its own, to compare with what it saved.
    std::string WindowBookBytes() {
        EXPECT_TRUE(Book().SaveData("window.dat"));
        return ReadBytes("window.dat");
    }

    void AddGroupInWindow(const std::string& name) {
        OnNextModal([name](QWidget*) {
            TypeIntoDialog(name, "");
            QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
        });
        Click(form->Button21);
    }
};

TEST_F(SharedDataFile, saveAsksBeforeReplacingAnotherCopysSave) {
    SampleBook sample;
    sample.Group("Общая");
    sample.Save();
    Start();
    AddGroupInWindow("Из окна");
    const std::string other = SaveFromAnotherCopy("из второй копии");

    {
        BoxAnswers boxes({"No"});
        Click(form->Button28);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), Texts{kChanged});
    }
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), other);

    {
        BoxAnswers boxes({"Yes"});
        Click(form->Button28);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), Texts{kChanged});
    }
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), WindowBookBytes());

    // The window's own save is what it remembers now: saving again asks nothing.
    AddGroupInWindow("Ещё одна");
    {
        BoxAnswers boxes({});
        Click(form->Button28);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), Texts{});
    }
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), WindowBookBytes());
}

TEST_F(SharedDataFile, closingKeepsTheWindowOpenWhenTheChangedFileIsKept) {
    Start(); // no data file yet: one made afterwards counts as changed
    AddGroupInWindow("Из окна");
    const std::string other = SaveFromAnotherCopy("из второй копии");

    {
        // Enter saves at closing, but keeps the other program's file.
        BoxAnswers boxes({"<enter>", "<enter>"});
        form->Close();
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), (Texts{kSaveQuestion, kChanged}));
    }
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), other);

    const std::string mine = WindowBookBytes();
    {
        BoxAnswers boxes({"Yes", "Yes"});
        form->Close();
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), (Texts{kSaveQuestion, kChanged}));
    }
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), mine);
}

TEST_F(SharedDataFile, twoWindowsInOneFolder) {
    SampleBook sample;
    sample.Group("Общая");
    sample.Save();
    Start();
    TMainFrom* first = form;
    form = nullptr;
    Start();
    TMainFrom* second = form;

    // The second window saves first; the first one then finds the file changed.
    form = second;
    AddGroupInWindow("Из второго окна");
    {
        BoxAnswers boxes({});
        Click(second->Button28);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), Texts{});
    }
    const std::string secondSaved = ReadBytes("TOLVANE.DAT");
    form = first;
    {
        BoxAnswers boxes({"No"});
        Click(first->Button28);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), Texts{kChanged});
    }
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), secondSaved);

    second->Free();
}

} // namespace
