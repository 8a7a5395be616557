#include "gui_summary_reporter.h"
#include "sample_window.h"

#include "forms/application.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <cstdlib>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says so at every window raised; the tables should stay readable.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support raise()"))) {
        return;
    }
    if (qtHandler != nullptr) {
        qtHandler(type, context, message);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // A real window system only adds its own noise; the offscreen one draws all the same.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qtHandler = qInstallMessageHandler(QuietMessages);
    TApplication application(argc, argv);
    application.SetTitle("Tolvane");
    WatchForUnexpectedBoxes();
    GuiSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
