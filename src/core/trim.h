#pragma once

#include <string_view>

// Removes every byte of 0x20 or less (the space and all control bytes) from both ends.
// Bytes of 0x80 and above are never removed.
std::string_view Trim(std::string_view s);
