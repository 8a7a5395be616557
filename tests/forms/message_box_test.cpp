/*
 * Checks the message boxes that the program shows: MessageDlg with its answers in English and
 * Russian, and the box that reports an exception thrown by an event handler. Both kinds block
 * until answered, so each test first queues AnswerAndRecord, which notes what the open box shows
 * and then answers it by button, key or closing. The checks run afterwards on the recorded
 * BoxSeen. Tables supply the cases, and the exception test combines each way of raising an event
 * with each kind of thrown value.
 */
#include "core/cp1251.h"
#include "core/exceptions.h"
#include "core/message_dlg.h"
#include "forms/application.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"
#include "support/gui_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>
#include <tuple>

namespace {

// Filled while the box is open, since the tests regain control only after it has been answered.
struct BoxSeen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QStringList buttons;
};

// Records the message box now shown, then clicks the button with answerText (or presses Esc
// or closes it when answerText is "<esc>" or "<close>").
void AnswerAndRecord(BoxSeen& seen, const QString& answerText) {
    // seen is held by reference and must outlive the box; answerText is copied.
    AnswerModal([&seen, answerText](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen.icon = box->icon();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text();
        }
        // Only a one-letter form has '>' at position 2: "<y>" and "<x>+enter" match, while "<esc>"
        // has 's' there and falls through to the branches below.
        if (answerText.startsWith(QLatin1Char('<')) && answerText.at(2) == QLatin1Char('>')) {
            // "<y>": the key of that letter; "<т>" a Cyrillic one, as a Russian layout gives.
            const QString letter = answerText.mid(1, 1);
            // For Latin letters the upper-case code equals Qt's key code, so 'y' gives Qt::Key_Y.
            // A Cyrillic letter keeps its own Unicode value as the code, and the event text
            // carries the letter in both cases.
            QKeyEvent press(QEvent::KeyPress, letter.toUpper().at(0).unicode(), Qt::NoModifier,
                            letter);
            QApplication::sendEvent(box, &press);
            if (answerText.endsWith("+enter")) { // answers nothing: the box is there for Enter
                // Lets anything the letter set off take effect before Enter is pressed, so that a
                // letter wrongly taken as an answer shows in the result.
                QApplication::processEvents();
                QTest::keyClick(box, Qt::Key_Return);
            }
        } else if (answerText == "<enter>" || answerText == "<keypad-enter>") {
            QTest::keyClick(box, Qt::Key_Enter,
                            answerText == "<enter>" ? Qt::NoModifier : Qt::KeypadModifier);
        } else if (answerText == "<esc>") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (answerText == "<close>") {
            box->close();
        } else {
            ClickMessageBoxButton(box, answerText);
        }
    });
}

struct DlgCase {
    const char* name;
    TMsgDlgType type;
    const char* answer;
    int result;
    // Rows that set russian have to spell this out as well, as the fields are filled in order.
    TMsgDlgBtn defaultButton = mbYes;
    bool russian = false; // under a Russian locale, with Qt's Russian translation
};

void PrintTo(const DlgCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageDlgTest : public ::testing::TestWithParam<DlgCase> {};

TEST_P(MessageDlgTest, messageDlgShowsRealBoxAndReportsAnswer) {
    const DlgCase c = GetParam();
    const QtTextsOf texts(c.russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    // Without the translation the Russian rows would compare against English labels, so they stop
    // here with a clear message.
    ASSERT_EQ(texts.Russian(), c.russian) << "Qt's Russian translation (qtbase_ru) not there";
    BoxSeen seen;
    AnswerAndRecord(seen, c.answer);

    // The text goes in as Windows-1251 and is compared below as Unicode, which checks the
    // conversion too.
    EXPECT_EQ(MessageDlg(Cp1251("Записать данные на диск?"), c.type, c.defaultButton), c.result);

    EXPECT_EQ(seen.text, QString::fromUtf8("Записать данные на диск?"));
    if (c.type == mtError) {
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.caption, c.russian ? QString::fromUtf8("Ошибка") : "Error");
        EXPECT_EQ(seen.buttons, QStringList{"OK"}); // Qt's Russian keeps it
    } else {
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.caption, c.russian ? QString::fromUtf8("Подтверждение") : "Confirm");
        // The letter after '&' is the one that answers by key: Д and Н in Russian, Y and N in
        // English.
        const QStringList labels =
            c.russian ? QStringList{QString::fromUtf8("&Да"), QString::fromUtf8("&Нет")}
                      : QStringList{"&Yes", "&No"};
        EXPECT_EQ(seen.buttons, labels);
    }
}

// On a Russian layout Н sits on the Y key and Т on the N key, so under English labels "<н>" means
// Yes and "<т>" means No. Under Russian labels Н is No's own letter, so the same "<н>" gives mrNo.
// Esc and closing a confirmation give No whichever button is the default. Several letter rows make
// the other button the default, so that a result taken from the default would not pass.
const DlgCase kDlgCases[] = {
    {"errorOk", mtError, "OK", mrOk},
    {"errorEscape", mtError, "<esc>", mrOk},
    {"confirmYes", mtConfirmation, "Yes", mrYes},
    {"confirmNo", mtConfirmation, "No", mrNo},
    {"confirmEscape", mtConfirmation, "<esc>", mrNo},
    {"confirmKeyY", mtConfirmation, "<y>", mrYes},
    {"confirmKeyN", mtConfirmation, "<n>", mrNo},
    {"confirmRussianLayoutY", mtConfirmation, "<н>", mrYes},
    {"confirmRussianLayoutN", mtConfirmation, "<т>", mrNo},
    {"confirmEnter", mtConfirmation, "<enter>", mrYes},
    {"confirmKeypadEnter", mtConfirmation, "<keypad-enter>", mrYes},
    {"confirmOtherLetterThenEnter", mtConfirmation, "<x>+enter", mrYes},
    {"confirmRussianYesLetterThenEnterWhenNoIsDefault", mtConfirmation, "<д>+enter", mrNo, mbNo},
    {"errorEnter", mtError, "<enter>", mrOk},
    {"confirmClosed", mtConfirmation, "<close>", mrNo},
    {"defaultNoEnter", mtConfirmation, "<enter>", mrNo, mbNo},
    {"defaultNoKeypadEnter", mtConfirmation, "<keypad-enter>", mrNo, mbNo},
    {"defaultNoKeyY", mtConfirmation, "<y>", mrYes, mbNo},
    {"defaultNoYes", mtConfirmation, "Yes", mrYes, mbNo},
    {"defaultNoEscape", mtConfirmation, "<esc>", mrNo, mbNo},
    // Russian labels: the keys follow their letters, Latin Y and N still answer, and Т, No's
    // key on a Russian layout under English labels, answers nothing.
    {"ruErrorOk", mtError, "OK", mrOk, mbYes, true},
    {"ruErrorEscape", mtError, "<esc>", mrOk, mbYes, true},
    {"ruConfirmYes", mtConfirmation, "Да", mrYes, mbYes, true},
    {"ruConfirmNo", mtConfirmation, "Нет", mrNo, mbYes, true},
    {"ruConfirmEscape", mtConfirmation, "<esc>", mrNo, mbYes, true},
    {"ruKeyDe", mtConfirmation, "<д>", mrYes, mbNo, true},
    {"ruKeyEn", mtConfirmation, "<н>", mrNo, mbYes, true},
    {"ruKeyY", mtConfirmation, "<y>", mrYes, mbNo, true},
    {"ruKeyN", mtConfirmation, "<n>", mrNo, mbYes, true},
    {"ruKeyTeThenEnter", mtConfirmation, "<т>+enter", mrYes, mbYes, true},
    {"ruKeyTeThenEnterWhenNoIsDefault", mtConfirmation, "<т>+enter", mrNo, mbNo, true},
    {"ruEnterWhenNoIsDefault", mtConfirmation, "<enter>", mrNo, mbNo, true},
};

std::string DlgName(const ::testing::TestParamInfo<DlgCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, MessageDlgTest, ::testing::ValuesIn(kDlgCases), DlgName);

// Each way the layer raises an event, with a handler that throws.
struct RaiseCase {
    const char* name;
    // Takes the failing handler by reference; each case copies it into the event it hooks, since
    // the control keeps that handler.
    std::function<void(TForm& form, const std::function<void()>& failing)> raise;
};

void PrintTo(const RaiseCase& c, std::ostream* os) {
    *os << c.name;
}

// What a handler throws, and what the exception box then says. Whatever it is, not only a
// standard exception, it must not reach Qt's event loop.
struct ThrownCase {
    const char* name;
    std::function<void()> raise;
    const char* shown; // UTF-8
};

void PrintTo(const ThrownCase& c, std::ostream* os) {
    *os << c.name;
}

// Five ways of raising times five thrown values make 25 tests.
class ExceptionBoxTest : public ::testing::TestWithParam<std::tuple<RaiseCase, ThrownCase>> {};

TEST_P(ExceptionBoxTest, exceptionFromHandlerIsShownInBoxAndProgramGoesOn) {
    const RaiseCase& how = std::get<0>(GetParam());
    const ThrownCase& thrown = std::get<1>(GetParam());
    Application->SetTitle("Tolvane");
    TForm form;
    form.SetClientSize(200, 200);
    form.Show();
    int handled = 0;
    const auto failing = [&handled, &thrown] {
        // Counted before the throw, as nothing after it would run.
        handled++;
        thrown.raise();
    };
    BoxSeen seen;
    // Queued first, because the box opens inside how.raise, and that call returns only once the
    // box is answered.
    AnswerAndRecord(seen, "OK");

    how.raise(form, failing);

    // Exactly 1: the event is raised once, and its failure does not make it run again.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.caption, "Tolvane");
    EXPECT_EQ(seen.text, QString::fromUtf8(thrown.shown));
    EXPECT_TRUE(form.Visible());
}

// Exception carries Windows-1251 text while the expected texts are UTF-8. Running out of memory
// has a wording of its own, and values that are not standard exceptions share one general text.
const ThrownCase kThrownCases[] = {
    {"exception", [] { throw Exception(Cp1251("Cannot open file JOURNAL.HTM — ошибка")); },
     "Cannot open file JOURNAL.HTM — ошибка"},
    {"standardException", [] { throw std::runtime_error("no room left"); }, "no room left"},
    {"outOfMemory", [] { throw std::bad_alloc(); }, "Недостаточно памяти"},
    {"integer", [] { throw 42; }, "Unknown exception"},
    {"characterString", [] { throw "a bare text"; }, "Unknown exception"},
};

const RaiseCase kRaiseCases[] = {
    {"buttonClick",
     [](TForm& form, const std::function<void()>& failing) {
         auto* button = new TButton(&form);
         button->OnClick = [failing](TObject*) { failing(); };
         QTest::mouseClick(button->Widget(), Qt::LeftButton);
     }},
    {"memoChange",
     [](TForm& form, const std::function<void()>& failing) {
         auto* memo = new TMemo(&form);
         memo->OnChange = [failing](TObject*) { failing(); };
         // Unlike selecting in a list box, setting a memo's text from code does raise its event.
         memo->SetText("x");
     }},
    {"treeChange",
     [](TForm& form, const std::function<void()>& failing) {
         auto* tree = new TTreeView(&form);
         TTreeNode* node = tree->AddChild(nullptr, "node", nullptr);
         // Hooked after the node is added, so that selecting it is what raises the event.
         tree->OnChange = [failing](TObject*, TTreeNode*) { failing(); };
         tree->SetSelected(node);
     }},
    {"treeExpanded",
     [](TForm& form, const std::function<void()>& failing) {
         auto* tree = new TTreeView(&form);
         TTreeNode* node = tree->AddChild(nullptr, "node", nullptr);
         // The node needs a child to have something to expand.
         tree->AddChild(node, "child", nullptr);
         tree->OnExpanded = [failing](TObject*, TTreeNode*) { failing(); };
         node->SetExpanded(true);
         // The expansion must stand even though its handler failed.
         EXPECT_TRUE(node->Expanded());
     }},
    {"formClose",
     [](TForm& form, const std::function<void()>& failing) {
         form.OnClose = [failing](TObject*, TCloseAction&) { failing(); };
         form.Close(); // a failed close handler keeps the window open
     }},
};

// Joins both names, for example "buttonClick_integer", which keeps each combination unique.
std::string RaiseName(const ::testing::TestParamInfo<std::tuple<RaiseCase, ThrownCase>>& param) {
    return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
}

INSTANTIATE_TEST_SUITE_P(Events, ExceptionBoxTest,
                         ::testing::Combine(::testing::ValuesIn(kRaiseCases),
                                            ::testing::ValuesIn(kThrownCases)),
                         RaiseName);

} // namespace
