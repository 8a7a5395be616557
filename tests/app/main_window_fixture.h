#pragma once

// Drives the real main window in a temporary working folder, as a user meets it.

#include "app/edit_form.h"
#include "app/main_form.h"
#include "common/temp_dir.h"
#include "core/cp1251.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

class MainWindowTest : public testing::Test {
protected:
    TempDir dir;
    std::filesystem::path previousDir = std::filesystem::current_path();
    TMainFrom* form = nullptr;

    void SetUp() override { std::filesystem::current_path(dir.Path()); }
    void TearDown() override {
        if (form != nullptr) {
            form->Free();
        }
        std::filesystem::current_path(previousDir);
    }

    // Starts the program's window on the working folder as it is now.
    void Start();
    // Closes the window as the user does, answering the save question with answer ("Yes" or
    // "No"); true when the window has closed.
    bool CloseAnswering(const char* answer);

    GQuestLst& Book() const { return *form->Book(); }
    // The first record of the chain with this text (UTF-8 in the test, Windows-1251 in the book).
    GQuestRec* Record(const std::string& utf8Text) const;

    void Click(TControl* control) const;
    // A key as the player presses it: to the control with the focus, or to the window where a
    // dialog just closed has left the focus nowhere.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // Clicks the node showing rec, as the user does.
    void ClickNode(const GQuestRec* rec) const;
    // Clicks list item index, as the user does, with Shift or Ctrl held where given.
    void ClickItem(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

    // The names of the enabled command and filter buttons ("Button21", ...).
    std::set<std::string> EnabledButtons() const;
    // The texts of the tree, depth first, each indented by two blanks a level.
    std::vector<std::string> TreeLines() const;
    std::vector<std::string> ListLines() const;
    // The six pane controls, tree pane first.
    std::vector<std::string> Panes() const;

    // Runs action on the next modal window when it appears (the edit dialog or a box).
    static void OnNextModal(std::function<void(QWidget*)> action);
    // Clicks the button with this text in the message box now shown.
    static void AnswerBox(QWidget* box, const char* buttonText);
    // The text of a message box.
    static std::string BoxText(QWidget* box);

    // Types into the edit dialog's name and note as the user does.
    static void TypeIntoDialog(const std::string& nameUtf8, const std::string& noteUtf8);

    QTreeWidget* Tree() const;
    QListView* List() const;
};

// Builds a book and writes it as TOLVANE.DAT in the working folder, for Start() to load.
class SampleBook {
public:
    GQuestRec* Group(const std::string& name);
    GQuestRec* Quest(const std::string& name, GQuestRec* group, bool done = false);
    GQuestRec* Entry(const std::string& text, GQuestRec* quest = nullptr);
    void Save(const std::string& file = "TOLVANE.DAT");
    GQuestLst book;
};

// The small book most window tests use, as TOLVANE.DAT in the working folder: Альфа holds a
// completed quest (Старый), Бета a current one (Поиск) with a filed entry (Запись о поиске,
// with filedNote as its note), Пустая nothing; the free entries Свободная 1 and Свободная 2
// stand before and after the filed one.
void WriteSmallBook(const std::string& filedNote = "");
