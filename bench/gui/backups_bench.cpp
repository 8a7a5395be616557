// " Резервные копии" over 50 backups of the sample book: the time until the dialog shows its
// list, and until the counts of every backup have arrived from the reader's thread and are
// shown (the dialog looks for them as it would for the user, between events). The backups are
// copies of the sample book's file, read from the disk's cache as a player's recent saves are.

#include "sample_window.h"
#include "stopwatch.h"

#include "app/backups_form.h"
#include "core/backup_files.h"
#include "forms/virtual_list_box.h"

#include <QApplication>

#include <filesystem>

namespace {

constexpr int kBackups = 50;
// 2026-12-26 18:05:33 UTC, and a save every ten minutes before it.
constexpr std::time_t kNewestSave = 1798308333;

// The backup folder beside the working folder's TOLVANE.DAT, holding just the 50 backups: a
// save in another benchmark may have kept or removed some.
void WriteBackups(const SampleFolder& folder) {
    const std::string backups = BackupFolderOf("TOLVANE.DAT");
    std::filesystem::remove_all(backups);
    std::filesystem::create_directory(backups);
    for (int i = 0; i < kBackups; ++i) {
        const BackupStamp stamp{kNewestSave - 600 * i, 0};
        std::filesystem::copy_file(folder.pristineData,
                                   backups + "/" + BackupName("TOLVANE.DAT", stamp));
    }
}

void BM_BackupsDialog(benchmark::State& state, bool untilCounted) {
    const SampleWindow window(static_cast<std::size_t>(state.range(0)));
    WriteBackups(window.Folder());
    double total = 0;
    for (auto _ : state) {
        TBackupsForm* dialog = nullptr;
        const double seconds = SecondsOf([&] {
            dialog = new TBackupsForm(ListBackups("TOLVANE.DAT"), window.Book());
            dialog->Show();
            QApplication::processEvents();
            while (untilCounted && !dialog->AllCounted()) {
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        });
        state.SetIterationTime(seconds);
        total += seconds;
        const bool listed = dialog->ListBox1->Count() == kBackups;
        const bool readable = untilCounted ? dialog->Chosen() != nullptr : true;
        dialog->Free();
        QApplication::processEvents();
        if (!listed || !readable) {
            state.SkipWithError("the dialog did not list every backup as readable");
            break;
        }
    }
    if (!state.error_occurred()) {
        state.counters["ms"] = PerCommandMs(total, state);
        state.counters["records"] = static_cast<double>(window.Folder().records);
        state.counters["backups"] = kBackups;
        state.counters["file_MB"] =
            static_cast<double>(std::filesystem::file_size(window.Folder().pristineData)) / 1e6;
    }
}
BENCHMARK_CAPTURE(BM_BackupsDialog, list_shown, false)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BackupsDialog, every_count_shown, true)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
