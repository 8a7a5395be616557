// The data file: LoadData and SaveData against reading and writing the same bytes in one go,
// and the memory a loaded book takes against the file's size.

#include "bench_folder.h"
#include "book_sizes.h"
#include "honest_floors.h"
#include "sample_book.h"
#include "stopwatch.h"
#include "sync_switch.h"

#include "core/backup_files.h"
#include "core/message_dlg.h"
#include "core/pool_blocks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kSeed = 1251;

std::string ReadFile(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, got);
    }
    std::fclose(file);
    return bytes;
}

struct SampleDataFile {
    std::string path;
    std::string bytes;
};

// The data file of the sample book of records records, saved once for each size.
const SampleDataFile& DataFileOf(std::size_t records) {
    static std::map<std::size_t, SampleDataFile> files;
    auto [it, added] = files.try_emplace(records);
    if (added) {
        GQuestLst book;
        FillSampleBook(book, records, kSeed);
        it->second.path = BenchFolder::Get().File("book-" + std::to_string(records) + ".dat");
        if (!book.SaveData(it->second.path)) {
            throw std::runtime_error("cannot save the sample book to " + it->second.path);
        }
        it->second.bytes = ReadFile(it->second.path);
    }
    return it->second;
}

// The old floor of a load, kept beside the new one for a release: one fread into fresh memory.
double FreadSeconds(const std::string& path, std::size_t size) {
    return SecondsOf([&] {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            return;
        }
        const std::unique_ptr<char[]> buffer(new char[size]);
        benchmark::DoNotOptimize(std::fread(buffer.get(), 1, size, file));
        benchmark::DoNotOptimize(buffer.get());
        std::fclose(file);
    });
}

// The old floor of a save without its syncs: the bytes written over a file with one fwrite.
double FwriteSeconds(const std::string& path, const std::string& bytes) {
    return SecondsOf([&] {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            return;
        }
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    });
}

// The old floor's sync: flushing the file fwrite has just written.
double FsyncSeconds(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const double seconds = SecondsOf([&] { ::fsync(fd); });
    ::close(fd);
    return seconds;
}

// The heap in use, and the pools' blocks in use, which are mapped apart from it.
std::size_t BookMemoryInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd + pool_blocks::Taken() * pool_blocks::kBytes;
}

double PerRecordNs(double seconds, const benchmark::State& state, std::size_t records) {
    return seconds * 1e9 / static_cast<double>(state.iterations()) / static_cast<double>(records);
}

// A load against one read of the file into memory that is already mapped; the old floor, a
// fread into memory taken anew, paid the kernel's zeroing of fresh pages on large files.
void BM_LoadData(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const SampleDataFile& file = DataFileOf(records);
    double load = 0;
    double floor = 0;
    double oldFloor = 0;
    ReadBuffer buffer(file.bytes.size());
    for (auto _ : state) {
        std::size_t got = 0;
        floor += SecondsOf([&] { got = ReadIntoBuffer(file.path, buffer); });
        oldFloor += FreadSeconds(file.path, file.bytes.size());
        auto book = std::make_unique<GQuestLst>();
        const double seconds = SecondsOf([&] { book->LoadData(file.path); });
        state.SetIterationTime(seconds);
        load += seconds;
        if (got != file.bytes.size() || book->LoadDamaged() ||
            book->RecordsLoaded() != records + 1) {
            state.SkipWithError("the sample data file did not load whole");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    state.counters["ns_per_record"] = PerRecordNs(load, state, records);
    state.counters["floor_ratio"] = load / floor;
    state.counters["old_floor_ratio"] = load / oldFloor;
}
BENCHMARK(BM_LoadData)->Apply(BookSizes);
BENCHMARK(BM_LoadData)->Apply(LargestBook);

// A save is timed twice in every iteration: whole, and with every fsync in it skipped, which
// runs each of its other steps as they are. Each is reckoned against the same steps done with
// plain calls: write, fsync, rename and the folder's fsync; write and rename without them.
// The old floor, one fwrite over a file plus its fsync, is kept beside for a release; its
// save without syncs was the whole save less that fsync, an estimate.
void BM_SaveData(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const SampleDataFile& file = DataFileOf(records);
    GQuestLst book;
    FillSampleBook(book, records, kSeed);
    const std::string path = BenchFolder::Get().File("save-" + std::to_string(records) + ".dat");
    const std::string floorPath =
        BenchFolder::Get().File("floor-" + std::to_string(records) + ".dat");
    const std::string oldFloorPath =
        BenchFolder::Get().File("old-floor-" + std::to_string(records) + ".dat");
    double save = 0;
    double floor = 0;
    double nosyncSave = 0;
    double nosyncFloor = 0;
    double oldWrite = 0;
    double oldSync = 0;
    for (auto _ : state) {
        bool saved = false;
        bool floorWritten = false;
        const double seconds = SecondsOf([&] { saved = book.SaveData(path); });
        state.SetIterationTime(seconds);
        save += seconds;
        floor += SecondsOf([&] { floorWritten = WriteAndReplace(floorPath, file.bytes, true); });
        const long skippedBefore = SkippedSyncCount();
        {
            const SkippedSyncs skipped;
            nosyncSave += SecondsOf([&] { saved = book.SaveData(path) && saved; });
            nosyncFloor += SecondsOf([&] {
                floorWritten = WriteAndReplace(floorPath, file.bytes, false) && floorWritten;
            });
        }
        oldWrite += FwriteSeconds(oldFloorPath, file.bytes);
        oldSync += FsyncSeconds(oldFloorPath);
        if (!saved || !floorWritten) {
            state.SkipWithError("SaveData or its floor failed");
            break;
        }
        if (SkippedSyncCount() == skippedBefore) {
            state.SkipWithError("the save without its syncs skipped none");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    if (ReadFile(path) != file.bytes || ReadFile(floorPath) != file.bytes ||
        ReadFile(oldFloorPath) != file.bytes) {
        state.SkipWithError("the saved bytes differ from the sample data file");
        return;
    }
    state.counters["ns_per_record"] = PerRecordNs(save, state, records);
    state.counters["nosync_ns_per_record"] = PerRecordNs(nosyncSave, state, records);
    state.counters["syncs_ms"] =
        (save - nosyncSave) * 1e3 / static_cast<double>(state.iterations());
    state.counters["floor_ratio"] = save / floor;
    state.counters["nosync_ratio"] = nosyncSave / nosyncFloor;
    state.counters["old_floor_ratio"] = save / (oldWrite + oldSync);
    state.counters["old_nosync_ratio"] = (save - oldSync) / oldWrite;
}
BENCHMARK(BM_SaveData)->Apply(BookSizes);
BENCHMARK(BM_SaveData)->Apply(LargestBook);

// Makes the book differ from the one saved last.
void FlipNote(GQuestLst& book) {
    BookText& note = book.First->Next->Note;
    note = note == std::string("a") ? BookText("b") : BookText("a");
}

// A save that keeps a backup (a folder of forty already, so that the rotation looks through
// them and removes one each time) against the same save where no backup can be kept (the
// folder's name is taken by a file, so that nothing is linked or listed). The books alternate
// between two that differ by one note, so that every save keeps what it replaces.
void BM_SaveKeepingBackups(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    GQuestLst book;
    FillSampleBook(book, records, kSeed);
    const std::string tag = std::to_string(records);
    const std::string kept = BenchFolder::Get().File("kept-" + tag) + "/TOLVANE.DAT";
    const std::string unkept = BenchFolder::Get().File("unkept-" + tag) + "/TOLVANE.DAT";
    ::mkdir(BenchFolder::Get().File("kept-" + tag).c_str(), 0755);
    ::mkdir(BenchFolder::Get().File("unkept-" + tag).c_str(), 0755);
    if (std::FILE* file = std::fopen(BackupFolderOf(unkept).c_str(), "w")) {
        std::fclose(file);
    }
    const MessageDlgHandler quiet =
        SetMessageDlgHandler([](const std::string&, TMsgDlgType, TMsgDlgBtn) { return mrOk; });
    std::time_t now = 1798308333;
    SetBackupClock([&now] { return now; });
    const auto saveBoth = [&] {
        FlipNote(book);
        return book.SaveData(kept) && book.SaveData(unkept);
    };
    bool saved = true;
    for (int i = 0; i < 41 && saved; ++i) {
        ++now;
        saved = saveBoth();
    }
    double withBackup = 0;
    double without = 0;
    for (auto _ : state) {
        ++now;
        FlipNote(book);
        const double seconds = SecondsOf([&] { saved = book.SaveData(kept) && saved; });
        state.SetIterationTime(seconds);
        withBackup += seconds;
        without += SecondsOf([&] { saved = book.SaveData(unkept) && saved; });
    }
    SetBackupClock(nullptr);
    SetMessageDlgHandler(quiet);
    if (!saved || ListBackups(kept).size() != 20 || !ListBackups(unkept).empty()) {
        state.SkipWithError("a save failed, or the backups are not what the rotation keeps");
        return;
    }
    state.counters["backup_ratio"] = withBackup / without;
    state.counters["backup_ms"] =
        (withBackup - without) * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SaveKeepingBackups)
    ->Arg(50000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The memory a loaded book holds, malloc's own overhead included, against the file's size.
void BM_BookMemory(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const SampleDataFile& file = DataFileOf(records);
    std::size_t bookBytes = 0;
    for (auto _ : state) {
        const std::size_t before = BookMemoryInUse();
        auto book = std::make_unique<GQuestLst>();
        book->LoadData(file.path);
        bookBytes = BookMemoryInUse() - before;
        if (book->RecordsLoaded() != records + 1) {
            state.SkipWithError("the sample data file did not load whole");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    const auto fileBytes = static_cast<double>(file.bytes.size());
    state.counters["book_bytes"] = static_cast<double>(bookBytes);
    state.counters["file_bytes"] = fileBytes;
    state.counters["mem_ratio"] = static_cast<double>(bookBytes) / fileBytes;
}
BENCHMARK(BM_BookMemory)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
