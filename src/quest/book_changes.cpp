// Whether the book holds work that is not on disk, and the copy written when the program must
// end without asking. A change is judged by what a save would write for the records after the
// head: loading discards the stored head, so its flags (a re-read marks it seen) are no work.

#include "quest/data_io.h"
#include "quest/quest_lst.h"
#include "quest/safe_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

std::uint64_t Word(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A bijection of the lane for each word, and of the word for each lane: a content that
// differs in one word always gives other lanes.
std::uint64_t Step(std::uint64_t lane, std::uint64_t word) {
    return std::rotl((lane ^ word) * 0x9E3779B97F4A7C15ULL, 31);
}

} // namespace

void GQuestLst::Fingerprint::Add(const GQuestRec& rec) {
    // Every field WriteTo stores, in its order; the texts' sizes first, so that where one text
    // ends and the next begins is part of what is hashed.
    lanes[0] =
        Step(lanes[0], rec.Text.size() ^ (static_cast<std::uint64_t>(rec.Date.size()) << 32));
    lanes[1] =
        Step(lanes[1], rec.Note.size() ^
                           (static_cast<std::uint64_t>(static_cast<std::uint8_t>(rec.Kind)) << 32) ^
                           (static_cast<std::uint64_t>((rec.Done ? 1U : 0U) | (rec.Seen ? 2U : 0U) |
                                                       (rec.Expanded ? 4U : 0U))
                            << 40));
    lanes[2] = Step(lanes[2], (static_cast<std::uint64_t>(rec.Id) << 32) | rec.OwnerId);
    AddText(rec.Text);
    AddText(rec.Date);
    AddText(rec.Note);
    ++records;
}

void GQuestLst::Fingerprint::AddText(const std::string& text) {
    // In locals: a store to a member could alias the text's bytes and hold every load back.
    std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
    const char* bytes = text.data();
    std::size_t at = 0;
    for (; at + 32 <= text.size(); at += 32) {
        a = Step(a, Word(bytes + at));
        b = Step(b, Word(bytes + at + 8));
        c = Step(c, Word(bytes + at + 16));
        d = Step(d, Word(bytes + at + 24));
    }
    for (; at + 8 <= text.size(); at += 8) {
        d = Step(d, Word(bytes + at));
    }
    if (at < text.size()) {
        std::uint64_t rest = 0;
        std::memcpy(&rest, bytes + at, text.size() - at);
        d = Step(d, rest);
    }
    lanes = {a, b, c, d};
}

GQuestLst::Fingerprint GQuestLst::ContentFingerprint() const {
    Fingerprint content;
    for (const GQuestRec* rec = First->Next; rec != nullptr; rec = rec->Next) {
        content.Add(*rec);
    }
    return content;
}

// ReadDataFile and WriteDataFile leave in saved_ what they read or wrote. What a load read
// is the book's content only when the file held the records in chain order, as every save
// writes them; any other file counts as changed, and the first save makes it so.
bool GQuestLst::LoadData(std::string name) {
    const bool startedEmpty = First->Next == nullptr;
    saved_.reset();
    const bool loaded = ReadDataFile(name);
    if (!saved_) {
        saved_ = ContentFingerprint(); // nothing was read: the book is as it was
    } else if (!startedEmpty) {
        saved_.reset(); // the records it already held were not passed
    }
    return loaded;
}

bool GQuestLst::SaveData(std::string name) {
    if (!WriteDataFile(name)) {
        return false;
    }
    // The rescue copy holds nothing the file now lacks.
    ::unlink(UnsavedName(name).c_str());
    return true;
}

bool GQuestLst::Changed() const {
    return !saved_ || *saved_ != ContentFingerprint();
}

bool GQuestLst::SaveUnsaved(const std::string& name) const {
    const auto writeRecords = [this](const AppendFunction& append) {
        DataWriter out(append);
        for (const GQuestRec* rec = First; rec != nullptr && !out.Failed(); rec = rec->Next) {
            rec->WriteTo(out);
        }
        return out.Finish();
    };
    bool noBackup = false;
    return ReplaceFile(UnsavedName(name), writeRecords, std::string(), noBackup) ==
           ReplaceResult::Replaced;
}
