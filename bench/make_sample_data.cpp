// Writes the sample book of RECORDS records to PATH with the book's own save, the data file a
// player with that long a journal would have.

#include "sample_book.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample_data RECORDS PATH\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long records = std::strtoull(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "make_sample_data: not a number of records: %s\n", argv[1]);
        return 2;
    }
    GQuestLst book;
    if (records > 0) {
        FillSampleBook(book, static_cast<std::size_t>(records), 1251);
    }
    if (!book.SaveData(argv[2])) {
        std::fprintf(stderr, "make_sample_data: cannot save %s\n", argv[2]);
        return 1;
    }
    return 0;
}
