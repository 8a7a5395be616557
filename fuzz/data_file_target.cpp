// The data-file loader on any bytes: the book it builds must be whole, must hold exactly the
// records the file stores whole (up to the first damaged one), must survive a save and a
// reload unchanged, and must stay whole when a journal then brings a new entry into it.

#include "book_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The file's records as the format defines them, read independently of the loader.
class StoredFile {
public:
    explicit StoredFile(std::string_view bytes) : bytes_(bytes) {
        while (pos_ < bytes_.size()) {
            std::optional<fuzz::StoredRecord> rec = ReadRecord();
            if (!rec) {
                damaged = true;
                break;
            }
            ++wholeRecords;
            lastId = std::max(lastId, rec->id);
            if (rec->kind >= 1 && rec->kind <= 4) {
                records.push_back(*rec);
            }
        }
        // The chain's order: groups, then quests, then entries, each in the file's order.
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return fuzz::OrderRank(static_cast<RecordKind>(a.kind)) <
                   fuzz::OrderRank(static_cast<RecordKind>(b.kind));
        });
    }

    std::vector<fuzz::StoredRecord> records; // those that enter the chain, in chain order
    std::size_t wholeRecords = 0;            // every record read whole, dropped ones included
    bool damaged = false;
    std::uint32_t lastId = kFirstLastId;

private:
    std::optional<std::uint32_t> U32() {
        if (bytes_.size() - pos_ < 4) {
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = v << 8 | static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(i)]);
        }
        pos_ += 4;
        return v;
    }

    std::optional<std::string> Text() {
        const std::optional<std::uint32_t> length = U32();
        if (!length || *length == 0 || bytes_.size() - pos_ < *length) {
            return std::nullopt;
        }
        const std::string_view block = bytes_.substr(pos_, *length);
        if (block.find('\0') == std::string_view::npos) {
            return std::nullopt;
        }
        pos_ += *length;
        return std::string(block.data());
    }

    std::optional<fuzz::StoredRecord> ReadRecord() {
        std::optional<std::string> text = Text();
        std::optional<std::string> date = text ? Text() : std::nullopt;
        std::optional<std::string> note = date ? Text() : std::nullopt;
        if (!note) {
            return std::nullopt;
        }
        std::uint32_t v[6];
        for (std::uint32_t& value : v) {
            const std::optional<std::uint32_t> read = U32();
            if (!read) {
                return std::nullopt;
            }
            value = *read;
        }
        const int kind = static_cast<std::int8_t>(v[0] & 0xFF);
        return fuzz::StoredRecord{*text,     *date,     *note, kind, v[1] != 0,
                                  v[2] != 0, v[5] != 0, v[3],  v[4]};
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

bool IdsRepeat(const std::vector<fuzz::StoredRecord>& records) {
    std::unordered_set<std::uint32_t> ids{0}; // the head's
    for (const fuzz::StoredRecord& r : records) {
        if (!ids.insert(r.id).second) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string path = fuzz::ScratchDir::Get().File("input.dat");
    fuzz::WriteFile(path, bytes, size);
    const StoredFile stored(std::string_view(bytes, size));

    GQuestLst book;
    fuzz::Require(book.LoadData(path), "LoadData returned false");
    // The loader takes stored Ids as they are; repeated ones in the file stay repeated.
    const fuzz::Ids ids = IdsRepeat(stored.records) ? fuzz::Ids::AsStored : fuzz::Ids::MustBeUnique;
    fuzz::CheckInvariants(book, ids);
    fuzz::Require(book.LoadDamaged() == stored.damaged, "LoadDamaged disagrees with the file");
    fuzz::Require(book.RecordsLoaded() == stored.wholeRecords,
                  "RecordsLoaded disagrees with the file");
    fuzz::Require(book.LastId == stored.lastId, "LastId is not the largest stored Id");
    fuzz::Require(fuzz::RecordsAfterHead(book) == stored.records,
                  "the chain is not the file's whole records in kind order");
    fuzz::CheckSaveAndReload(book, ids);

    static const std::string journal = [] {
        const std::string name = fuzz::ScratchDir::Get().File("JOURNAL.HTM");
        const std::string entry = "1 June\r\nan entry no data file holds\r\n<P>\r\n\r\n";
        fuzz::WriteFile(name, entry.data(), entry.size());
        return name;
    }();
    // The entries the loaded book may have filed or noted are kept: the question is answered No.
    fuzz::AskedQuestions() = {};
    book.ReadJournal(journal);
    fuzz::CheckInvariants(book, ids);
    return 0;
}
