// What a screen reader announces: every control of the main window and of the edit dialog has
// a name, read through Qt's accessibility interface as an assistive tool reads it.

#include "app/edit_form.h"
#include "main_window_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <map>

namespace {

// Gives an empty string both when Qt has no accessibility interface for the widget and when the
// interface has no name, so callers need one check. The interface belongs to Qt and must not be
// deleted here.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// The names of every control a user can reach or read, by what a sighted user sees.
std::map<QString, QString> NamesOfControls(QWidget* window) {
    std::map<QString, QString> names;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // qobject_cast accepts subclasses too, so a push button, a tool button and a check box all
        // pass as QAbstractButton. Labels and plain containers match none of the four and need no
        // name.
        const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<QAbstractItemView*>(widget) != nullptr ||
                             qobject_cast<QLineEdit*>(widget) != nullptr ||
                             qobject_cast<QPlainTextEdit*>(widget) != nullptr;
        // Visibility is asked relative to window, so a control inside a hidden parent is skipped
        // even if it was never hidden itself.
        if (!control || !widget->isVisibleTo(window)) {
            continue;
        }
        const QString name = AccessibleName(widget);
        if (name.isEmpty()) {
            // A nameless control can only be told by its class and its position in the window. The
            // failure is not fatal, so one run reports every such control.
            ADD_FAILURE() << "a " << widget->metaObject()->className() << " at "
                          << widget->mapTo(window, QPoint()).x() << ","
                          << widget->mapTo(window, QPoint()).y() << " has no accessible name";
            continue;
        }
        // Names are the keys: controls that share one leave a single entry, with the class of the
        // last visited.
        names[name] = QString::fromLatin1(widget->metaObject()->className());
    }
    return names;
}

TEST_F(MainWindowTest, everyControlOfTheMainWindowHasItsName) {
    Start();
    // This call already fails the test for a nameless control; the list below also catches one
    // renamed or hidden.
    const std::map<QString, QString> names = NamesOfControls(form->Widget());
    // The part in brackets tells apart fields that both halves of the window have, such as the two
    // "Дата".
    for (const char* expected : {"Квесты и Записи",
                                 "Записи журнала",
                                 "Дата (Квесты и Записи)",
                                 "Текст (Квесты и Записи)",
                                 "Примечание (Квесты и Записи)",
                                 "Дата (Записи журнала)",
                                 "Текст (Записи журнала)",
                                 "Примечание (Записи журнала)",
                                 "Новая Группа",
                                 "Новый Квест",
                                 "< Добавить",
                                 "Убрать >",
                                 "Статус квеста",
                                 "Удалить",
                                 "Записать",
                                 "Перечитать",
                                 "Текущие",
                                 "Выполненные",
                                 "Все квесты",
                                 "Нераспределенные",
                                 "Распределенные",
                                 "Все",
                                 "Редактировать примечание (Квесты и Записи)",
                                 "Редактировать примечание (Записи журнала)"}) {
        EXPECT_TRUE(names.count(QString::fromUtf8(expected)) == 1)
            << "no control named " << expected;
    }
}

TEST_F(MainWindowTest, everyFieldOfTheEditDialogIsNamedByItsLabel) {
    Start();
    // Filled only inside the handler: if no dialog comes up it stays empty, and all five
    // expectations fail.
    std::map<QString, QString> names;
    // Set before the click that opens the dialog, and the names are read before BitBtn2 is
    // clicked, while the dialog is still up.
    OnNextModal([&names](QWidget* dialog) {
        names = NamesOfControls(dialog);
        EditForm->BitBtn2->Click();
    });
    Click(form->Button21);
    for (const char* expected : {"Дата", "Наименование", "Комментарий", "Сохранить", "Отменить"}) {
        EXPECT_TRUE(names.count(QString::fromUtf8(expected)) == 1) << "no field named " << expected;
    }
}

} // namespace
