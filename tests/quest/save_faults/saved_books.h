#pragma once

// Books to save in the save tests, and the bytes a save of one writes.

#include "core/cp1251.h"
#include "quest/data_io.h"
#include "quest/quest_lst.h"

#include <memory>
#include <string>
#include <string_view>

// A book of a group, a quest and `entries` journal entries, each entry's text `textSize`
// bytes long; `tag` makes the texts of one book differ from another's.
inline std::unique_ptr<GQuestLst> MakeBook(int entries, std::size_t textSize, char tag) {
    auto book = std::make_unique<GQuestLst>();
    auto* group = new GQuestRec("", Cp1251("Группа ") + tag, qkGroup);
    group->InsertNew(book->First, ++book->LastId);
    auto* quest = new GQuestRec("", Cp1251("Квест ") + tag, qkQuest);
    quest->InsertNew(book->First, ++book->LastId);
    quest->AssignTo(group);
    for (int i = 0; i < entries; ++i) {
        std::string text = std::to_string(i) + tag;
        text.resize(textSize, tag);
        auto* entry = new GQuestRec("day " + std::to_string(i), text, qkFreeEntry);
        entry->InsertNew(book->First, ++book->LastId);
        if (i % 2 == 0) {
            entry->AssignTo(quest);
        }
    }
    return book;
}

inline std::string BytesOf(const GQuestLst& book) {
    std::string bytes;
    DataWriter out([&bytes](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
    for (const GQuestRec* r = book.First; r != nullptr; r = r->Next) {
        r->WriteTo(out);
    }
    out.Finish();
    return bytes;
}
