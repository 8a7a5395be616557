// The window on a real Wayland compositor, asked to maximise or go full screen as Qt's own
// title bar asks when its button is pressed or its bar double-clicked. A window of fixed size
// that took such a state would end the program at once with a protocol error.

#include "app/main_form.h"
#include "main_window_fixture.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <algorithm>

namespace {

struct StateCase {
    const char* name;
    Qt::WindowStates states;
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class TitleBarRequest : public MainWindowTest, public testing::WithParamInterface<StateCase> {};

TEST_P(TitleBarRequest, leavesTheWindowAsItWasAndTheClosingQuestionComes) {
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    Start();
    QWindow* window = form->Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // The compositor's configure gives the window the screen's size for a moment: a window
    // that kept its fixed size then would end the program with a protocol error.
    int widestSeen = 0;
    QObject::connect(window, &QWindow::widthChanged, window,
                     [&widestSeen](int width) { widestSeen = std::max(widestSeen, width); });
    window->setWindowStates(GetParam().states);
    ASSERT_TRUE(QTest::qWaitFor([&] { return widestSeen > 813; }, 10000))
        << "the compositor never configured the requested state";
    QWidget* widget = form->Widget();
    EXPECT_TRUE(QTest::qWaitFor(
        [widget] {
            return widget->windowState() == Qt::WindowNoState && widget->size() == QSize(813, 629);
        },
        10000));
    QTest::qWait(300); // a protocol error would end the program here
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(CloseAnswering("No"));
}

INSTANTIATE_TEST_SUITE_P(Table, TitleBarRequest,
                         testing::Values(StateCase{"maximise", Qt::WindowMaximized},
                                         StateCase{"fullScreen", Qt::WindowFullScreen}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
