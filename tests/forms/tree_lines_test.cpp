// The tree's dotted lines, its plus and minus boxes and their signs as the player sees them:
// drawn by the real widget under light, dark and odd palettes, read back pixel by pixel.

#include "forms/palette.h"
#include "tree_fixture.h"

#include <QColor>
#include <QImage>
#include <QPalette>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The guidelines' least contrast for the parts of a control one must see.
constexpr double kEnough = 3.0;

// A palette in qt6ct's order of roles (its colour scheme files list them so).
QPalette Scheme(const std::vector<const char*>& colours) {
    QPalette palette;
    for (std::size_t role = 0; role < colours.size(); ++role) {
        palette.setColor(static_cast<QPalette::ColorRole>(role), QColor(colours[role]));
    }
    return palette;
}

// qt6ct's "darker" colour scheme, whose dark shade lies below its base: 1.2 : 1.
QPalette Darker() {
    return Scheme({"#ffffff", "#424245", "#979797", "#5e5c5b", "#302f2e", "#4a4947", "#ffffff",
                   "#ffffff", "#ffffff", "#3d3d3d", "#222020", "#e7e4e0", "#12608a", "#f9f9f9",
                   "#0986d3", "#a70b06", "#5c5b5a", "#ffffff", "#3f3f36", "#ffffff"});
}

// Darker's palette with the three colours the branches are drawn from replaced.
QPalette Branches(const char* base, const char* dark, const char* text) {
    QPalette palette = Darker();
    palette.setColor(QPalette::Base, QColor(base));
    palette.setColor(QPalette::Dark, QColor(dark));
    palette.setColor(QPalette::Text, QColor(text));
    return palette;
}

struct PaletteCase {
    std::string name;
    QPalette palette;
    // The palette's dark shade stands out well enough already and is kept as it is.
    bool keepsDark;
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

// What the branch area of the viewport holds: the background, and marks in other colours.
struct Shot {
    QImage image;
    QColor base;

    bool Mark(int x, int y) const { return image.pixelColor(x, y) != base; }
};

class TreeLinesTest : public TreeFixture {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        TreeFixture::SetUp();
    }
    void TearDown() override {
        TreeFixture::TearDown();
        QApplication::setPalette(saved_);
    }

    // Two groups with quests, the first open, the second closed, a third without any, one
    // quest selected; the indentation the main window uses.
    void Fill() {
        tree->SetIndent(19);
        tree->SetHideSelection(false);
        TTreeNode* open = Add(nullptr, "open group");
        Add(open, "first quest");
        TTreeNode* selected = Add(open, "second quest");
        Add(Add(nullptr, "closed group"), "hidden quest");
        Add(nullptr, "empty group");
        open->SetExpanded(true);
        ShowForm();
        tree->SetSelected(selected);
        QCoreApplication::processEvents();
    }

    // The part of each row left of its label: the lines and the box, nothing of the text.
    std::vector<QRect> BranchAreas() const {
        std::vector<QRect> areas;
        for (QTreeWidgetItemIterator it(Widget()); *it != nullptr; ++it) {
            const QRect row = Widget()->visualItemRect(*it);
            if (row.isEmpty()) {
                continue; // under a closed group
            }
            areas.emplace_back(0, row.top(), row.left(), row.height());
        }
        return areas;
    }

    // The 9 x 9 square in area whose edge is all marks: the box of a row with children.
    static std::optional<QRect> FindBox(const Shot& shot, const QRect& area) {
        for (int top = area.top(); top + 8 <= area.bottom(); ++top) {
            for (int left = area.left(); left + 8 <= area.right(); ++left) {
                const QRect box(left, top, 9, 9);
                bool closed = true;
                for (int i = 0; i < 9 && closed; ++i) {
                    closed = shot.Mark(left + i, top) && shot.Mark(left + i, box.bottom()) &&
                             shot.Mark(left, top + i) && shot.Mark(box.right(), top + i);
                }
                if (closed) {
                    return box;
                }
            }
        }
        return std::nullopt;
    }

    // Checks every mark in the branch areas against the background and returns the colour of
    // the lines and the boxes' edges.
    QColor CheckBranches() {
        Shot shot{Viewport()->grab().toImage(), Widget()->palette().color(QPalette::Base)};
        EXPECT_EQ(shot.image.devicePixelRatio(), 1.0);
        const std::vector<QRect> areas = BranchAreas();
        EXPECT_EQ(areas.size(), 5U);
        std::map<QRgb, int> lineColours;
        int boxes = 0;
        for (std::size_t row = 0; row < areas.size(); ++row) {
            const QRect& area = areas[row];
            const std::optional<QRect> box = FindBox(shot, area);
            int lineMarks = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (!shot.Mark(x, y)) {
                        continue;
                    }
                    const QColor colour = shot.image.pixelColor(x, y);
                    EXPECT_GE(ContrastRatio(colour, shot.base), kEnough)
                        << "row " << row << " at " << x << ", " << y << ": "
                        << colour.name().toStdString() << " on " << shot.base.name().toStdString();
                    const bool inBox = box && box->contains(x, y);
                    const bool edge = inBox && !box->adjusted(1, 1, -1, -1).contains(x, y);
                    if (!inBox || edge) {
                        ++lineColours[colour.rgb()];
                    }
                    lineMarks += inBox ? 0 : 1;
                }
            }
            // Every row has a line toward its label, dotted: a pixel in two.
            EXPECT_GE(lineMarks, 3) << "row " << row;
            if (box) {
                ++boxes;
                // The sign, plus or minus, crosses the box's middle.
                EXPECT_TRUE(shot.Mark(box->center().x(), box->center().y())) << "row " << row;
            }
        }
        EXPECT_EQ(boxes, 2);
        EXPECT_EQ(lineColours.size(), 1U) << "the lines and the boxes in one colour";
        return lineColours.empty() ? QColor() : QColor(lineColours.begin()->first);
    }

    QPalette saved_;
};

// The lines keep the palette's dark shade where it stands out, else move only as far as they
// must: no further than a step past the least contrast.
void ExpectLinesColour(const PaletteCase& c, QColor lines) {
    const QColor dark = c.palette.color(QPalette::Dark);
    if (c.keepsDark) {
        EXPECT_EQ(lines, dark) << lines.name().toStdString();
    } else {
        EXPECT_LT(ContrastRatio(lines, c.palette.color(QPalette::Base)), kEnough + 0.1)
            << lines.name().toStdString();
    }
}

class TreeLinesPaletteTest : public TreeLinesTest,
                             public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(TreeLinesPaletteTest, linesBoxesAndSignsStandOutFromTheBackground) {
    const PaletteCase& c = GetParam();
    QApplication::setPalette(c.palette);
    Fill();
    ASSERT_EQ(Widget()->palette().color(QPalette::Base), c.palette.color(QPalette::Base));
    ExpectLinesColour(c, CheckBranches());
}

std::vector<PaletteCase> Palettes() {
    return {// Qt's own light palette: its dark shade is 2.6 : 1 on white.
            PaletteCase{"QtLight", Branches("#ffffff", "#a0a0a0", "#000000"), false},
            PaletteCase{"Qt6ctDarker", Darker(), false},
            // Darker's shades on a black base, which its dark shade now stands out from the
            // other way.
            PaletteCase{"DarkerOnBlack", Branches("#000000", "#302f2e", "#ffffff"), false},
            PaletteCase{"MidGrey", Branches("#808080", "#5a5a5a", "#000000"), false},
            // High contrast's black, where the dark shade is the base itself.
            PaletteCase{"HighContrastBlack", Branches("#000000", "#000000", "#ffffff"), false},
            // Text that itself falls short (1.9 : 1): the signs as well as the lines are moved.
            PaletteCase{"FadedText", Branches("#c8c8c8", "#b4b4b4", "#8c8c8c"), false},
            PaletteCase{"ClassicGrey", Branches("#ffffff", "#808080", "#000000"), true}};
}

INSTANTIATE_TEST_SUITE_P(Palettes, TreeLinesPaletteTest, ::testing::ValuesIn(Palettes()),
                         [](const ::testing::TestParamInfo<PaletteCase>& param) {
                             return param.param.name;
                         });

// The desktop changes its colours while the window is open, each palette in turn.
TEST_F(TreeLinesTest, linesFollowThePaletteWhenItChangesWhileShown) {
    Fill();
    for (const PaletteCase& c : Palettes()) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        QCoreApplication::processEvents();
        ExpectLinesColour(c, CheckBranches());
    }
}

// The palette the desktop gives (under its own test entry, qt6ct's "darker" colour scheme,
// whose base that entry names), drawn with nothing set by the test.
TEST_F(TreeLinesTest, linesAndBoxesStandOutUnderTheDesktopPalette) {
    const QByteArray expectedBase = qgetenv("TOLVANE_THEME_BASE");
    if (!expectedBase.isEmpty()) {
        ASSERT_EQ(QApplication::palette().color(QPalette::Base).name(),
                  QString::fromLatin1(expectedBase));
    }
    Fill();
    CheckBranches();
}

TEST(Contrast, ratioFollowsTheGuidelines) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor("#777777"), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor("#302f2e"), QColor("#3d3d3d")), 1.2, 0.05);
}

TEST(Contrast, readableColourIsTheNearestThatStandsOut) {
    // The lightest grey that stands out from white by 3 : 1, reached from Qt's light shade.
    EXPECT_EQ(ReadableOn(QColor("#a0a0a0"), Qt::white, Qt::black, kEnough), QColor("#949494"));
    EXPECT_EQ(ReadableOn(QColor("#808080"), Qt::white, Qt::black, kEnough), QColor("#808080"));
    // Toward white text from a shade a little darker than the base: past the base's brightness.
    const QColor up = ReadableOn(QColor("#302f2e"), QColor("#3d3d3d"), Qt::white, kEnough);
    EXPECT_GT(up.lightness(), QColor("#3d3d3d").lightness());
    EXPECT_GE(ContrastRatio(up, QColor("#3d3d3d")), kEnough);
    // Text that falls short leads toward black on a light base, toward white on a dark one.
    const QColor down =
        ReadableOn(QColor("#8c8c8c"), QColor("#c8c8c8"), QColor("#8c8c8c"), kEnough);
    EXPECT_LT(down.lightness(), QColor("#8c8c8c").lightness());
    EXPECT_GE(ContrastRatio(down, QColor("#c8c8c8")), kEnough);
    EXPECT_EQ(ReadableOn(Qt::black, Qt::black, Qt::black, kEnough).red(),
              ReadableOn(Qt::black, Qt::black, Qt::white, kEnough).red());
}

} // namespace
