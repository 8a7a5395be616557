#include "forms/tree_style.h"

#include "forms/palette.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// The contrast the accessibility guidelines ask of the parts of a control one must see.
constexpr double kBranchContrast = 3.0;

} // namespace

TreeStyle::TreeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

const TreeStyle::BranchColours& TreeStyle::ColoursFor(const QPalette& palette) const {
    const QColor dark = palette.color(QPalette::Dark);
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    if (!haveColours_ || colours_.dark != dark.rgb() || colours_.text != text.rgb() ||
        colours_.base != base.rgb()) {
        // The style draws the lines and the boxes in the palette's dark shade, which a light
        // palette sets a little lighter than the guidelines allow and a dark one darker than
        // its base, where they vanish: the shade is moved toward the text only as far as it
        // must. The signs are drawn in the text, moved only where the text itself falls short.
        colours_ = {dark.rgb(), text.rgb(), base.rgb(),
                    ReadableOn(dark, base, text, kBranchContrast),
                    ReadableOn(text, base, text, kBranchContrast)};
        haveColours_ = true;
    }
    return colours_;
}

void TreeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    if (element != PE_IndicatorBranch) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOption branch(*option);
    if (!showLines_) {
        branch.state &= ~(State_Sibling | State_Item);
    }
    if (!showButtons_) {
        branch.state &= ~State_Children;
    }
    const BranchColours& colours = ColoursFor(option->palette);
    branch.palette.setColor(QPalette::Dark, colours.lines);
    // The sign inside a box is drawn with whatever pen the painter holds.
    painter->save();
    painter->setPen(colours.sign);
    QProxyStyle::drawPrimitive(element, &branch, painter, widget);
    painter->restore();
}
