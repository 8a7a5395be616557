/*
 * Drives the main window with synthesized mouse and key events and reads back what it shows.
 * Start() sets the form pointer the other window helpers go through, so it comes first, and a
 * SampleBook has to be saved before it for the window to load the records. A modal window holds up
 * the call that opens it, so its answer is queued with OnNextModal() before the action that raises
 * it. Texts are UTF-8 in the tests and are converted on the way into and out of the records,
 * except in Panes().
 */
#include "main_window_fixture.h"

#include "forms/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <memory>

void MainWindowTest::Start() {
    Application->CreateForm(form);
    // Set before Show(), so that code run while the window appears already finds the form here.
    MainFrom = form;
    form->Show();
    QApplication::processEvents();
}

void MainWindowTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
    // Activating the window lets Qt hand the focus to a widget in it, which is why focusWidget()
    // is asked a second time below.
    if (QApplication::focusWidget() == nullptr) {
        QApplication::setActiveWindow(form->Widget());
    }
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, key, modifiers);
}

bool MainWindowTest::CloseAnswering(const char* answer) {
    // Queued first, because Close() returns only after the save question has been answered.
    OnNextModal([answer](QWidget* box) { AnswerBox(box, answer); });
    form->Close();
    QApplication::processEvents();
    return !form->Visible();
}

GQuestRec* MainWindowTest::Record(const std::string& utf8Text) const {
    const std::string text = Cp1251(utf8Text);
    for (GQuestRec* rec = Book().First; rec != nullptr; rec = rec->Next) {
        if (rec->Text == text) {
            return rec;
        }
    }
    ADD_FAILURE() << "no record " << utf8Text;
    return nullptr;
}

void MainWindowTest::Click(TControl* control) const {
    QTest::mouseClick(control->Widget(), Qt::LeftButton);
}

QTreeWidget* MainWindowTest::Tree() const {
    return qobject_cast<QTreeWidget*>(form->TreeView14->Widget());
}

QListView* MainWindowTest::List() const {
    return qobject_cast<QListView*>(form->ListBox34->Widget());
}

void MainWindowTest::ClickNode(const GQuestRec* rec) const {
    ASSERT_NE(rec->Node, nullptr) << "not shown: " << Cp1251ToUtf8(rec->Text);
    QTreeWidget* tree = Tree();
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        // Items are matched by text, not through rec->Node, so of two nodes with equal text the
        // upper one gets the click.
        if ((*it)->text(0).toStdString() == Cp1251ToUtf8(rec->Text)) {
            // The iterator also reaches items in closed branches. Scrolling opens their parents;
            // without it the row would have no rectangle to click.
            tree->scrollToItem(*it);
            const QRect row = tree->visualItemRect(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
            return;
        }
    }
    ADD_FAILURE() << "no node for " << Cp1251ToUtf8(rec->Text);
}

void MainWindowTest::ClickItem(int index, Qt::KeyboardModifiers modifiers) const {
    QListView* list = List();
    // index counts from 0 and must be below the row count: a row outside it gives an invalid index
    // with no rectangle to aim at.
    const QModelIndex row = list->model()->index(index, 0);
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(row).center());
}

std::set<std::string> MainWindowTest::EnabledButtons() const {
    const std::pair<const char*, TControl*> buttons[] = {
        {"Button10", form->Button10}, {"Button11", form->Button11}, {"Button12", form->Button12},
        {"Button13", form->Button13}, {"Button21", form->Button21}, {"Button22", form->Button22},
        {"Button24", form->Button24}, {"Button25", form->Button25}, {"Button26", form->Button26},
        {"Button27", form->Button27}, {"Button28", form->Button28}, {"Button29", form->Button29},
        {"Button30", form->Button30}, {"Button31", form->Button31}, {"Button32", form->Button32},
        {"Button33", form->Button33}};
    std::set<std::string> enabled;
    for (const auto& [name, button] : buttons) {
        if (button->Enabled()) {
            enabled.insert(name);
        }
    }
    return enabled;
}

std::vector<std::string> MainWindowTest::TreeLines() const {
    std::vector<std::string> lines;
    // A std::function, because the lambda calls itself. Closed branches are walked too; an entry
    // under a quest in a group has depth 2 and so gets four blanks.
    const std::function<void(TTreeNode*, int)> walk = [&](TTreeNode* node, int depth) {
        lines.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') +
                        Cp1251ToUtf8(node->Text()));
        for (int i = 0; i < node->Count(); ++i) {
            walk(node->Item(i), depth + 1);
        }
    };
    for (int i = 0; i < form->TreeView14->Count(); ++i) {
        walk(form->TreeView14->TopItem(i), 0);
    }
    return lines;
}

std::vector<std::string> MainWindowTest::ListLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form->ListBox34->Count(); ++i) {
        lines.push_back(Cp1251ToUtf8(form->ListBox34->Item(i)));
    }
    return lines;
}

std::vector<std::string> MainWindowTest::Panes() const {
    return {form->Edit15->Text(), form->Memo16->Text(), form->Memo17->Text(),
            form->Edit35->Text(), form->Memo36->Text(), form->Memo37->Text()};
}

void MainWindowTest::AnswerBox(QWidget* box, const char* buttonText) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(messageBox, nullptr) << "the modal window is no message box";
    for (QAbstractButton* button : messageBox->buttons()) {
        // Qt marks a shortcut letter with '&', so "&Yes" has to match "Yes".
        if (button->text().remove('&') == QString::fromUtf8(buttonText)) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << buttonText;
}

std::string MainWindowTest::BoxText(QWidget* box) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    return messageBox != nullptr ? messageBox->text().toStdString() : std::string();
}

GQuestRec* SampleBook::Group(const std::string& name) {
    auto* rec = new GQuestRec("", Cp1251(name), qkGroup);
    // LastId is advanced first, so each sample record gets an id of its own.
    rec->InsertNew(book.First, ++book.LastId);
    return rec;
}

GQuestRec* SampleBook::Quest(const std::string& name, GQuestRec* group, bool done) {
    auto* rec = new GQuestRec("", Cp1251(name), qkQuest);
    rec->InsertNew(book.First, ++book.LastId);
    rec->AssignTo(group);
    rec->Done = done;
    return rec;
}

GQuestRec* SampleBook::Entry(const std::string& text, GQuestRec* quest) {
    auto* rec = new GQuestRec(Cp1251("1 день"), Cp1251(text), qkFreeEntry);
    rec->InsertNew(book.First, ++book.LastId);
    // An entry is created as a free one; AssignTo() is what files it under a quest.
    if (quest != nullptr) {
        rec->AssignTo(quest);
    }
    return rec;
}

void SampleBook::Save(const std::string& file) {
    ASSERT_TRUE(book.SaveData(file));
}

void MainWindowTest::OnNextModal(std::function<void(QWidget*)> action) {
    // A zero-delay timer would fire before the modal window exists: poll for it instead.
    auto* poll = new QTimer;
    // 500 ticks of 10 ms give about five seconds. The count sits behind a pointer because the
    // lambda's own captures are const.
    auto deadline = std::make_shared<int>(500);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && --*deadline > 0) {
            return;
        }
        // Stopped before the action runs, since the action may spin the event loop and a further
        // tick would run it again. deleteLater() is used because the timer is still emitting its
        // signal.
        poll->stop();
        poll->deleteLater();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window appeared";
            return;
        }
        action(modal);
    });
    poll->start(10);
}

namespace {

// Types text into widget key by key; QTest::keyClicks cannot type Cyrillic.
void Type(QWidget* widget, const std::string& utf8) {
    for (const QChar ch : QString::fromUtf8(utf8)) {
        if (ch == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        // The key code carries no meaning here; the edit control inserts the event's text.
        // sendEvent() delivers at once, so both events can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

void MainWindowTest::TypeIntoDialog(const std::string& nameUtf8, const std::string& noteUtf8) {
    Type(EditForm->Memo1->Widget(), nameUtf8);
    Type(EditForm->Memo2->Widget(), noteUtf8);
}

void WriteSmallBook(const std::string& filedNote) {
    // Only the file outlives this call; tests find the records again with Record() after Start().
    SampleBook sample;
    GQuestRec* alpha = sample.Group("Альфа");
    GQuestRec* beta = sample.Group("Бета");
    sample.Group("Пустая");
    sample.Quest("Старый", alpha, true);
    GQuestRec* search = sample.Quest("Поиск", beta);
    sample.Entry("Свободная 1");
    sample.Entry("Запись о поиске", search)->Note = Cp1251(filedNote);
    sample.Entry("Свободная 2");
    sample.Save();
}
