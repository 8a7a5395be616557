// The data file: LoadData and SaveData against reading and writing the same bytes in one go,
// and the memory a loaded book takes against the file's size.

#include "bench_folder.h"
#include "sample_book.h"
#include "stopwatch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>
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

// The floor of a load: the file's bytes into fresh memory with one fread.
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

// The floor of a save without its sync: the bytes written with one fwrite.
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

// The sync a save adds: flushing the file just written to the disk.
double FsyncSeconds(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const double seconds = SecondsOf([&] { ::fsync(fd); });
    ::close(fd);
    return seconds;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

double PerRecordNs(double seconds, const benchmark::State& state, std::size_t records) {
    return seconds * 1e9 / static_cast<double>(state.iterations()) / static_cast<double>(records);
}

void BM_LoadData(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const SampleDataFile& file = DataFileOf(records);
    double load = 0;
    double floor = 0;
    for (auto _ : state) {
        floor += FreadSeconds(file.path, file.bytes.size());
        auto book = std::make_unique<GQuestLst>();
        const double seconds = SecondsOf([&] { book->LoadData(file.path); });
        state.SetIterationTime(seconds);
        load += seconds;
        if (book->LoadDamaged() || book->RecordsLoaded() != records + 1) {
            state.SkipWithError("the sample data file did not load whole");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    state.counters["ns_per_record"] = PerRecordNs(load, state, records);
    state.counters["floor_ratio"] = load / floor;
}
BENCHMARK(BM_LoadData)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A save is timed whole, syncs included; the fsync of a same-size file, timed in the same
// iteration, is what the save without its sync is reckoned against.
void BM_SaveData(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const SampleDataFile& file = DataFileOf(records);
    GQuestLst book;
    FillSampleBook(book, records, kSeed);
    const std::string path = BenchFolder::Get().File("save-" + std::to_string(records) + ".dat");
    const std::string floorPath =
        BenchFolder::Get().File("floor-" + std::to_string(records) + ".dat");
    double save = 0;
    double write = 0;
    double sync = 0;
    for (auto _ : state) {
        bool saved = false;
        const double seconds = SecondsOf([&] { saved = book.SaveData(path); });
        state.SetIterationTime(seconds);
        save += seconds;
        write += FwriteSeconds(floorPath, file.bytes);
        sync += FsyncSeconds(floorPath);
        if (!saved) {
            state.SkipWithError("SaveData failed");
            break;
        }
    }
    if (state.error_occurred()) {
        return;
    }
    if (ReadFile(path) != file.bytes || ReadFile(floorPath) != file.bytes) {
        state.SkipWithError("the saved bytes differ from the sample data file");
        return;
    }
    state.counters["ns_per_record"] = PerRecordNs(save, state, records);
    state.counters["nosync_ns_per_record"] = PerRecordNs(save - sync, state, records);
    state.counters["fsync_ms"] = sync * 1e3 / static_cast<double>(state.iterations());
    state.counters["floor_ratio"] = save / (write + sync);
    state.counters["nosync_ratio"] = (save - sync) / write;
}
BENCHMARK(BM_SaveData)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The heap a loaded book holds, malloc's own overhead included, against the file's size.
void BM_BookMemory(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const SampleDataFile& file = DataFileOf(records);
    std::size_t bookBytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto book = std::make_unique<GQuestLst>();
        book->LoadData(file.path);
        bookBytes = HeapInUse() - before;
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
BENCHMARK(BM_BookMemory)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
