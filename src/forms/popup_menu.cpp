#include "forms/popup_menu.h"

#include "forms/control.h"
#include "forms/dispatch.h"
#include "forms/qt_text.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// A menu item is one line: an ampersand stays an ampersand (no item has a mnemonic), and a
// tab or line break in a record's name would split the caption from its keys.
QString ItemText(const std::string& caption, const std::string& keys) {
    QString text = ToQString(caption);
    for (QChar& ch : text) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (!keys.empty()) {
        text += QLatin1Char('\t') + ToQString(keys);
    }
    return text;
}

} // namespace

TPopupMenu::TPopupMenu(TControl* owner) : owner_(owner), menu_(new QMenu(owner->Widget())) {}

TPopupMenu::~TPopupMenu() {
    delete menu_.data();
}

void TPopupMenu::Add(const std::string& caption, const std::string& keys, bool enabled,
                     TNotifyEvent onClick, TMenuCheck check) {
    QAction* action = menu_->addAction(ItemText(caption, keys));
    action->setData(static_cast<qsizetype>(commands_.size()));
    commands_.push_back(std::move(onClick));
    if (check == mcNone) {
        radios_ = nullptr;
    } else {
        if (radios_ == nullptr) {
            radios_ = new QActionGroup(menu_);
            radios_->setExclusive(true);
        }
        radios_->addAction(action);
        action->setCheckable(true);
        action->setChecked(check == mcRadioOn);
    }
    // Last: a group sets its actions' state as it takes them.
    action->setEnabled(enabled);
}

void TPopupMenu::AddSeparator() {
    menu_->addSeparator();
    radios_ = nullptr;
}

void TPopupMenu::Popup(QPoint screenPos) {
    QAction* chosen = menu_->exec(screenPos);
    if (chosen == nullptr || menu_ == nullptr) {
        return;
    }
    const auto index = static_cast<std::size_t>(chosen->data().value<qsizetype>());
    Raise(commands_[index], owner_);
}
