#pragma once

#include <cstdint>

// Which records a view shows. The quest tree and the entry list give the three values their
// own meaning; in both, the first value shows one half, the second the other, the third all.
enum ListFilter : std::uint8_t {
    lfCurrentQuests = 0,
    lfCompletedQuests = 1,
    lfAllQuests = 2,

    lfFreeEntries = 0,
    lfFiledEntries = 1,
    lfAllEntries = 2,
};
