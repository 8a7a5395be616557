#pragma once

#include <QColor>
#include <QProxyStyle>

// The built-in "Windows" style, which draws dotted branch lines and plus and minus boxes,
// with the lines and the boxes each switchable. The lines, the boxes and their signs keep a
// contrast of 3 : 1 against the tree's background under any palette.
class TreeStyle : public QProxyStyle {
public:
    TreeStyle();
    void SetShowLines(bool show) { showLines_ = show; }
    void SetShowButtons(bool show) { showButtons_ = show; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    // The colours the branches are drawn in under one palette.
    struct BranchColours {
        QRgb dark = 0;
        QRgb text = 0;
        QRgb base = 0;
        QColor lines;
        QColor sign;
    };
    const BranchColours& ColoursFor(const QPalette& palette) const;

    bool showLines_ = true;
    bool showButtons_ = true;
    // Every branch of every row asks for the same colours: they are found once per palette.
    mutable BranchColours colours_;
    mutable bool haveColours_ = false;
};
