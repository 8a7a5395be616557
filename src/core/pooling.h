#pragma once

// Whether the book's objects come from its own pools of blocks. Not under AddressSanitizer,
// so that it still sees every use of an object after it was freed.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPooled = false;
#else
inline constexpr bool kPooled = true;
#endif
#else
inline constexpr bool kPooled = true;
#endif
