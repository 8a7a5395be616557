#include "forms/tree_style.h"

#include <QStyleFactory>
#include <QStyleOption>

TreeStyle::TreeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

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
    QProxyStyle::drawPrimitive(element, &branch, painter, widget);
}
