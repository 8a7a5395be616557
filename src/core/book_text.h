#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// Where the bytes of the book's texts live: blocks of many small texts, shared by every book
// of the thread. A book's load or journal read makes hundreds of thousands of texts in a row,
// and taking each from the heap costs more than reading its bytes; from a block, a text costs
// a few instructions, and the texts of one load lie together. A block is given back once
// every text in it is gone; long texts are taken from the heap directly.
namespace text_pool {
void* Take(std::size_t bytes);
void Give(void* bytes, std::size_t size) noexcept;
} // namespace text_pool

// The allocator of BookText. A text is freed by the thread that made it, as every book is
// used by one thread only.
template <class T> struct BookTextAllocator {
    static_assert(sizeof(T) == 1, "the pool hands out bytes");
    using value_type = T;
    using is_always_equal = std::true_type;

    BookTextAllocator() noexcept = default;
    template <class U> BookTextAllocator(const BookTextAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(text_pool::Take(n)); }
    void deallocate(T* p, std::size_t n) noexcept { text_pool::Give(p, n); }

    friend bool operator==(BookTextAllocator, BookTextAllocator) noexcept { return true; }
};

// A text the book holds: Windows-1251 bytes, as std::string holds them, from the text pool.
using BookText = std::basic_string<char, std::char_traits<char>, BookTextAllocator<char>>;

// A book text and a plain string are equal when their bytes are.
inline bool operator==(const BookText& text, const std::string& other) noexcept {
    return std::string_view(text) == std::string_view(other);
}
