#pragma once

#include <QProxyStyle>

// The built-in "Windows" style, which draws dotted branch lines and plus and minus boxes,
// with the lines and the boxes each switchable.
class TreeStyle : public QProxyStyle {
public:
    TreeStyle();
    void SetShowLines(bool show) { showLines_ = show; }
    void SetShowButtons(bool show) { showButtons_ = show; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    bool showLines_ = true;
    bool showButtons_ = true;
};
