#pragma once

#include <benchmark/benchmark.h>

// The sizes of book and journal every benchmark of the book runs at. The largest one takes
// seconds an iteration, so it runs few; the table at the end finds each size by its argument.
inline void BookSizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(5000)->Arg(50000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

inline void LargestBook(benchmark::internal::Benchmark* bench) {
    bench->Arg(1000000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
}
