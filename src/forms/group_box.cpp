/*
 * Backs the container with a QGroupBox and shows the caption as its title.
 */
#include "forms/group_box.h"

#include "forms/qt_text.h"

#include <QGroupBox>

TGroupBox::TGroupBox(TWinControl* parent) : TWinControl(parent, new QGroupBox) {}

void TGroupBox::SetCaption(const std::string& caption) {
    static_cast<QGroupBox*>(Widget())->setTitle(ToQString(caption));
}
