// Writes the data file the program must write after it has loaded <data>, optionally
// re-read <journal>, and been told to save: the quest book's own answer, so that the
// end-to-end test compares the installed program with the library byte for byte.
//
// usage: e2e_expected_data <data> <out> [<journal>]

#include "core/exceptions.h"
#include "quest/quest_lst.h"

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: e2e_expected_data <data> <out> [<journal>]\n";
        return 2;
    }
    // LoadData treats a missing file as an empty book; here that would only hide a typo.
    if (!std::filesystem::is_regular_file(argv[1])) {
        std::cerr << "e2e_expected_data: no data file " << argv[1] << "\n";
        return 1;
    }
    try {
        GQuestLst book;
        book.LoadData(argv[1]);
        if (book.LoadDamaged()) {
            std::cerr << "e2e_expected_data: damaged data file " << argv[1] << "\n";
            return 1;
        }
        if (argc == 4) {
            book.ReadJournal(argv[3]);
        }
        return book.SaveData(argv[2]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "e2e_expected_data: " << e.what() << "\n";
        return 1;
    }
}
