#pragma once

// Watches for popup menus while it lives: each menu that opens is recorded (its items and its
// place on the screen) and then handled as the user would, by choosing an item by its caption
// with the mouse, or by closing it with Esc.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

class PopupRecorder {
public:
    // One line an item: "Caption\tKey", "---" for a separator; "[x] " or "[ ] " before a radio
    // item, " (greyed)" after a disabled one.
    using Items = std::vector<std::string>;

    // choose: the caption (UTF-8, without the key) of the item to click in the next menu that
    // opens; empty: close it with Esc.
    explicit PopupRecorder(std::string choose = {}) : choose_(std::move(choose)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(5);
    }
    PopupRecorder(const PopupRecorder&) = delete;
    PopupRecorder& operator=(const PopupRecorder&) = delete;

    int Opened() const { return opened_; }
    const Items& LastItems() const { return items_; }
    QPoint LastPlace() const { return place_; }
    // Whether the item to choose was found enabled and clicked.
    bool Chose() const { return chose_; }

    // Lets a menu that is about to open come up and be recorded.
    void Settle() const { QTest::qWait(60); }

    static Items ItemsOf(const QMenu* menu) {
        Items items;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                items.emplace_back("---");
                continue;
            }
            std::string line = action->isCheckable() ? (action->isChecked() ? "[x] " : "[ ] ") : "";
            line += action->text().toStdString();
            if (!action->isEnabled()) {
                line += " (greyed)";
            }
            items.push_back(line);
        }
        return items;
    }

private:
    void Look() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible() || menu == current_) {
            return;
        }
        current_ = menu;
        ++opened_;
        items_ = ItemsOf(menu);
        place_ = menu->pos();
        for (QAction* action : menu->actions()) {
            const QString caption = action->text().section(QLatin1Char('\t'), 0, 0);
            if (!choose_.empty() && caption == QString::fromStdString(choose_)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chose_ = action->isEnabled();
                if (menu->isVisible()) {
                    menu->close(); // a greyed item takes no click, and the user gives up
                }
                return;
            }
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    }

    std::string choose_;
    QTimer timer_;
    QPointer<QMenu> current_;
    int opened_ = 0;
    Items items_;
    QPoint place_;
    bool chose_ = false;
};
