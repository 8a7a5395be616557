/*
 * Builds the layout font from DejaVu Sans Condensed, or from DejaVu Sans squeezed to 87 percent
 * where that family is missing.
 */
#include "forms/control_font.h"

#include <QFontDatabase>

QFont ControlFont() {
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))) {
        font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    } else {
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setStretch(87);
    }
    font.setPixelSize(11);
    return font;
}
