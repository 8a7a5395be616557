// A save writes the book in chunks of one size as it serialises it: the file must hold exactly
// the bytes of the book laid out field after field, wherever a chunk's end falls, and every
// write but the last must be a full chunk.

#include "common/temp_dir.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "quest/data_io.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kChunk = DataWriter::kChunkSize;

// A record with three empty texts takes this many bytes: three lengths and three 0 bytes,
// then six values.
constexpr std::size_t kEmptyRecord = 3 * 5 + 6 * 4;

std::string U32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// The book's file laid out in one string, field after field, without the writer.
std::string PlainBytes(const GQuestLst& book) {
    std::string out;
    for (const GQuestRec* r = book.First; r != nullptr; r = r->Next) {
        for (const BookText* text : {&r->Text, &r->Date, &r->Note}) {
            out += U32(static_cast<std::uint32_t>(text->size() + 1));
            out.append(*text).push_back('\0');
        }
        out += U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(r->Kind))) +
               U32(r->Done ? 1 : 0) + U32(r->Seen ? 1 : 0) + U32(r->Id) + U32(r->OwnerId) +
               U32(r->Expanded ? 1 : 0);
    }
    return out;
}

GQuestRec* AddEntry(GQuestLst& book, std::string text) {
    auto* rec = new GQuestRec("", std::move(text), qkFreeEntry);
    rec->InsertNew(book.First, ++book.LastId);
    return rec;
}

// The head and one entry whose text makes the file size bytes long.
std::unique_ptr<GQuestLst> BookOfSize(std::size_t size) {
    auto book = std::make_unique<GQuestLst>();
    AddEntry(*book, std::string(size - 2 * kEmptyRecord, 't'));
    return book;
}

// Records of every kind with texts of random sizes and bytes, several chunks in all.
std::unique_ptr<GQuestLst> ManyRecords() {
    auto book = std::make_unique<GQuestLst>();
    std::minstd_rand random(1251);
    const auto text = [&random](std::size_t longest) {
        std::string s(random() % longest, ' ');
        for (char& c : s) {
            c = static_cast<char>(1 + random() % 255);
        }
        return s;
    };
    for (int i = 0; i < 4000; ++i) {
        auto* rec = new GQuestRec(text(40), text(1500), static_cast<RecordKind>(1 + i % 4));
        rec->Note = text(300);
        rec->Done = i % 3 == 0;
        rec->Seen = i % 5 == 0;
        rec->Expanded = i % 7 == 0;
        rec->InsertNew(book->First, ++book->LastId);
    }
    return book;
}

struct ChunkCase {
    const char* name;
    std::function<std::unique_ptr<GQuestLst>()> book;
};

void PrintTo(const ChunkCase& c, std::ostream* os) {
    *os << c.name;
}

class ChunkedSave : public testing::TestWithParam<ChunkCase> {
protected:
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    std::vector<std::size_t> writes;

    void SetUp() override {
        SetWriteFunction([this](int fd, const void* data, std::size_t size) {
            writes.push_back(size);
            return ::write(fd, data, size);
        });
    }
    void TearDown() override { SetWriteFunction(::write); }

    // Full chunks, then what is left, and no empty write.
    static std::vector<std::size_t> ChunksOf(std::size_t size) {
        std::vector<std::size_t> chunks(size / kChunk, kChunk);
        if (size % kChunk != 0) {
            chunks.push_back(size % kChunk);
        }
        return chunks;
    }
};

TEST_P(ChunkedSave, writesTheBookFieldAfterFieldInFullChunks) {
    const std::unique_ptr<GQuestLst> book = GetParam().book();
    const std::string expected = PlainBytes(*book);

    ASSERT_TRUE(book->SaveData(dat));
    EXPECT_EQ(ReadBytes(dat), expected);
    EXPECT_EQ(writes, ChunksOf(expected.size()));

    writes.clear();
    ASSERT_TRUE(book->SaveUnsaved(dat));
    EXPECT_EQ(ReadBytes(GQuestLst::UnsavedName(dat)), expected);
    // The copy's chunks, then the one line it records beside it.
    std::vector<std::size_t> rescue = ChunksOf(expected.size());
    rescue.push_back(ReadBytes(GQuestLst::UnsavedName(dat) + ".state").size());
    EXPECT_EQ(writes, rescue);
}

// The bytes of a data file after its head, which a load discards.
std::string AfterTheHead(const std::string& bytes) {
    DataReader reader(bytes);
    const GQuestRec head(reader);
    return bytes.substr(reader.Position());
}

// What a save of several chunks wrote loads as the book it was, wherever the chunks' ends
// fall: saved again, it gives the same records after the head.
TEST_P(ChunkedSave, loadsAsTheBookItWas) {
    const std::unique_ptr<GQuestLst> book = GetParam().book();
    ASSERT_TRUE(book->SaveData(dat));
    GQuestLst loaded;
    loaded.LoadData(dat);
    EXPECT_FALSE(loaded.LoadDamaged());
    const std::string again = dir.File("again.dat");
    ASSERT_TRUE(loaded.SaveData(again));
    EXPECT_EQ(AfterTheHead(ReadBytes(again)), AfterTheHead(ReadBytes(dat)));
}

// Where a chunk ends inside the last record of a book of the head and one entry: the size of
// the file past a whole number of chunks tells where.
INSTANTIATE_TEST_SUITE_P(
    Books, ChunkedSave,
    testing::Values(ChunkCase{"empty", [] { return std::make_unique<GQuestLst>(); }},
                    ChunkCase{"oneRecord",
                              [] {
                                  auto book = std::make_unique<GQuestLst>();
                                  AddEntry(*book, "one")->Note = "note";
                                  return book;
                              }},
                    ChunkCase{"oneByteShortOfAChunk", [] { return BookOfSize(kChunk - 1); }},
                    ChunkCase{"exactlyAChunk", [] { return BookOfSize(kChunk); }},
                    ChunkCase{"oneByteOverAChunk", [] { return BookOfSize(kChunk + 1); }},
                    ChunkCase{"chunkEndsInsideAValue", [] { return BookOfSize(kChunk + 10); }},
                    ChunkCase{"chunkEndsInsideATextsLength",
                              [] { return BookOfSize(kChunk + kEmptyRecord - 7); }},
                    ChunkCase{"chunkEndsBeforeATextsZero",
                              [] { return BookOfSize(kChunk + kEmptyRecord - 4); }},
                    ChunkCase{"exactlyThreeChunks", [] { return BookOfSize(3 * kChunk); }},
                    ChunkCase{"textLargerThanTwoChunks",
                              [] {
                                  auto book = std::make_unique<GQuestLst>();
                                  AddEntry(*book, "before");
                                  AddEntry(*book, std::string(5 * kChunk / 2, 'x'))->Note = "n";
                                  AddEntry(*book, "after");
                                  return book;
                              }},
                    ChunkCase{"headLargerThanAChunk",
                              [] {
                                  std::unique_ptr<GQuestLst> book = BookOfSize(kChunk);
                                  book->First->Note = std::string(kChunk + 3, 'h');
                                  return book;
                              }},
                    ChunkCase{"manyRecordsOfEveryKind", ManyRecords}),
    [](const testing::TestParamInfo<ChunkCase>& row) { return std::string(row.param.name); });

// A failed write in the middle of a save of several chunks ends it: no later chunk is written,
// and the old file stays as it was.
TEST(ChunkedSaveFault, failedWriteOfOneChunkWritesNoLaterOne) {
    TempDir dir;
    const std::string dat = dir.File("TOLVANE.DAT");
    const std::unique_ptr<GQuestLst> oldBook = BookOfSize(100);
    ASSERT_TRUE(oldBook->SaveData(dat));
    const std::string before = ReadBytes(dat);
    std::vector<std::string> shown;
    SetMessageDlgHandler([&shown](const std::string& text, TMsgDlgType, TMsgDlgBtn) {
        shown.push_back(text);
        return mrOk;
    });
    int calls = 0;
    SetWriteFunction([&calls](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++calls >= 2) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    });
    const std::unique_ptr<GQuestLst> big = BookOfSize(4 * kChunk + 5);
    const bool saved = big->SaveData(dat);
    const bool rescued = big->SaveUnsaved(dat);
    SetWriteFunction(::write);
    SetMessageDlgHandler(nullptr);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(rescued);
    // The data file's save stops at its second write, the rescue copy's at its first.
    EXPECT_EQ(calls, 3) << "a save wrote on after a failed write";
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(ReadBytes(dat), before);
    EXPECT_FALSE(std::filesystem::exists(GQuestLst::UnsavedName(dat)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
