#pragma once

#include <chrono>
#include <utility>

// Wall-clock seconds that work takes. The benchmarks time each step themselves so that an
// operation and its floor are measured side by side in the same iterations.
template <typename Work> double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
