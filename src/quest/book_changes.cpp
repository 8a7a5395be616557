// Whether the book holds work that is not on disk, and the copy written when the program must
// end without asking. A change is judged by what a save would write for the records after the
// head: loading discards the stored head, so its flags (a re-read marks it seen) are no work.

#include "quest/data_io.h"
#include "quest/quest_lst.h"
#include "quest/safe_file.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace {

// Spreads every bit of v over the whole word (the splitmix64 finaliser).
std::uint64_t Spread(std::uint64_t v) {
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ULL;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBULL;
    return v ^ (v >> 31);
}

} // namespace

GQuestLst::Fingerprint GQuestLst::ContentFingerprint() const {
    // Every field WriteTo stores, in its order; no bytes are built, so that it costs little
    // beside a load or a save.
    std::uint64_t hash = 0;
    const auto add = [&hash](std::uint64_t v) { hash = Spread(hash ^ Spread(v)) + v; };
    const std::hash<std::string_view> textHash;
    std::size_t records = 0;
    for (const GQuestRec* rec = First->Next; rec != nullptr; rec = rec->Next) {
        for (const std::string* text : {&rec->Text, &rec->Date, &rec->Note}) {
            add(text->size());
            add(textHash(*text));
        }
        add(static_cast<std::uint64_t>(static_cast<std::uint8_t>(rec->Kind)));
        add((rec->Done ? 1U : 0U) | (rec->Seen ? 2U : 0U) | (rec->Expanded ? 4U : 0U));
        add((static_cast<std::uint64_t>(rec->Id) << 32) | rec->OwnerId);
        ++records;
    }
    return {records, static_cast<std::size_t>(hash)};
}

bool GQuestLst::LoadData(std::string name) {
    const bool loaded = ReadDataFile(name);
    saved_ = ContentFingerprint();
    return loaded;
}

bool GQuestLst::SaveData(std::string name) {
    if (!WriteDataFile(name)) {
        return false;
    }
    saved_ = ContentFingerprint();
    // The rescue copy holds nothing the file now lacks.
    ::unlink(UnsavedName(name).c_str());
    return true;
}

bool GQuestLst::Changed() const {
    return !saved_ || *saved_ != ContentFingerprint();
}

bool GQuestLst::SaveUnsaved(const std::string& name) const {
    DataWriter out;
    for (const GQuestRec* rec = First; rec != nullptr; rec = rec->Next) {
        rec->WriteTo(out);
    }
    bool noBackup = false;
    return ReplaceFile(UnsavedName(name), out.Bytes(), std::string(), noBackup) ==
           ReplaceResult::Replaced;
}
