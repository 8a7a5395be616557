/*
 * Makes repeatable quest books and journal files out of a seed and fixed Russian word lists.
 * SampleEntries draws the dated texts, SampleJournal joins them into file bytes, and both
 * FillSampleBook overloads pass them to Fill, which links groups, then quests, then entries into
 * the book. Every random choice comes from a Dice, so adding, removing or reordering a single draw
 * changes all the data drawn after it. The converted word lists are the only state shared between
 * calls.
 */
#include "sample_book.h"

#include "core/cp1251.h"
#include "core/trim.h"

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string_view>
#include <unordered_set>

namespace {

// mt19937 is specified to the bit, unlike the standard distributions, so the samples are
// drawn from it directly.
class Dice {
public:
    // Equal seeds give equal sequences, and each draw advances the engine by one step.
    explicit Dice(std::uint32_t seed) : engine_(seed) {}

    // 0 <= result < n
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    // Both bounds are included: Between(20, 80) is 20 + Below(61). high must not be less than low,
    // and n in Below must not be 0, as it is a divisor.
    std::size_t Between(std::size_t low, std::size_t high) { return low + Below(high - low + 1); }
    // True with the chance of one in n.
    bool OneIn(std::size_t n) { return Below(n) == 0; }

private:
    std::mt19937 engine_;
};

constexpr std::array kWordsUtf8 = {
    "я",          "он",        "она",      "мне",        "меня",        "его",      "её",
    "в",          "на",        "у",        "с",          "к",           "от",       "за",
    "и",          "но",        "что",      "чтобы",      "когда",       "если",     "не",
    "нашёл",      "встретил",  "узнал",    "принёс",     "отдал",       "просил",   "сказал",
    "обещал",     "ушёл",      "вернулся", "спросил",    "заплатил",    "получил",  "видел",
    "город",      "гавань",    "трактир",  "хозяйка",    "стражник",    "торговец", "маг",
    "жрец",       "кольцо",    "письмо",   "ключ",       "меч",         "свиток",   "карта",
    "дорога",     "мост",      "лес",      "пещера",     "башня",       "храм",     "рынок",
    "серебряное", "старый",    "тёмный",   "северный",   "потерянный",  "пьяный",   "добрый",
    "золотых",    "монет",     "ночью",    "утром",      "сегодня",     "снова",    "быстро",
    "под",        "лестницей", "за",       "стеной",     "у",           "ворот",    "ночлег",
    "награду",    "долг",      "слухи",    "разбойники", "контрабанда", "гильдия",  "совет",
};

constexpr std::array kTopicsUtf8 = {
    "Сейрана",         "Келлан",       "Гильдия картографов", "Серебряное кольцо",
    "Северная дорога", "Старый маяк",  "Храм Трёх Лун",       "Тёмная пещера",
    "контрабанда",     "Совет города", "Долг Келлана",        "Башня мага",
};

constexpr std::array kMonthsUtf8 = {
    "Первоцвета", "Ливня",         "Цветения", "Зноя",    "Жатвы",    "Листопада",
    "Туманов",    "Первого снега", "Стужи",    "Метелей", "Оттепели", "Капели",
};

constexpr std::array kPlacesUtf8 = {
    "Северные земли", "Гавань", "Старый город", "Пустоши",  "Болота", "Горы",
    "Гильдии",        "Храмы",  "Подземелья",   "Торговля", "Личное", "Слухи",
};

constexpr std::array kDeedsUtf8 = {
    "Потерянное кольцо", "Письмо для стражника", "Долг торговца", "Тайна маяка",
    "Пропавший жрец",    "Ключ от башни",        "Карта пещеры",  "Разбойники на мосту",
};

// The source literals are UTF-8 while the books are Windows-1251, so each word is converted before
// its bytes are counted or joined.
template <std::size_t N> std::vector<std::string> ToCp1251(const std::array<const char*, N>& utf8) {
    std::vector<std::string> out;
    out.reserve(N);
    for (const char* s : utf8) {
        out.push_back(Cp1251(s));
    }
    return out;
}

struct Vocabulary {
    std::vector<std::string> words = ToCp1251(kWordsUtf8);
    std::vector<std::string> topics = ToCp1251(kTopicsUtf8);
    std::vector<std::string> months = ToCp1251(kMonthsUtf8);
    std::vector<std::string> places = ToCp1251(kPlacesUtf8);
    std::vector<std::string> deeds = ToCp1251(kDeedsUtf8);
    std::string day = Cp1251("день");
};

// Built on the first call and kept, so the conversion is paid once and the references that Pick
// returns into these lists stay valid.
const Vocabulary& Words() {
    static const Vocabulary vocabulary;
    return vocabulary;
}

template <typename List> const std::string& Pick(Dice& dice, const List& list) {
    return list[dice.Below(list.size())];
}

// Sentences of ordinary words, with a topic in @...# now and then: at least length bytes, or
// fewer where the next word would pass limit.
std::string SampleText(Dice& dice, std::size_t length, std::size_t limit) {
    const Vocabulary& v = Words();
    std::string text;
    std::size_t wordsInSentence = 0;
    while (text.size() < length) {
        // The chance is drawn first and then one word from the chosen list, so each pass takes two
        // draws here, even when the word is then dropped for want of room.
        const std::string word =
            dice.OneIn(12) ? '@' + Pick(dice, v.topics) + '#' : Pick(dice, v.words);
        if (text.size() + word.size() + 3 > limit) {
            break; // room for the space before it and a closing full stop
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += word;
        // The die is rolled only from the fifth word of a sentence on, because && skips it before
        // that. Sentences closed here therefore have at least five words.
        if (++wordsInSentence >= 5 && dice.OneIn(4)) {
            text += '.';
            wordsInSentence = 0;
        }
    }
    // back() needs a text that is not empty. The callers ask for at least 20 bytes with a limit of
    // 100 or more, so the first word always fits.
    if (text.back() != '.') {
        text += '.';
    }
    return text;
}

std::string SampleNote(Dice& dice) {
    return SampleText(dice, dice.Between(20, 80), 100);
}

// The journal entry's text as the reader keeps it: trimmed, without @, # and DEL.
std::string CleanedText(const SampleEntry& entry) {
    // Builds a throwaway record so that the text passes through the same constructor as in Fill.
    // The count of distinct texts in FillSampleBook is right only while the two agree.
    return std::string(GQuestRec("", Trim(entry.textLine), qkFreeEntry).Text);
}

// Takes the next id from the book and links the record in relation to near. The pointer is
// released only after InsertNew has returned; from then on nothing here deletes the record.
GQuestRec* Place(GQuestLst& book, std::unique_ptr<GQuestRec> rec, GQuestRec* near) {
    ++book.LastId;
    rec->InsertNew(near, book.LastId);
    return rec.release();
}

void Fill(GQuestLst& book, const std::vector<SampleEntry>& entries, std::size_t groupCount,
          std::size_t questCount, std::size_t entryCount, std::uint32_t seed) {
    // The XOR gives this Dice another seed than SampleEntries used, so the shape of the book does
    // not replay the draws that made its texts.
    Dice dice(seed ^ 0x5A17B00Cu);
    const Vocabulary& v = Words();

    std::vector<GQuestRec*> groups;
    GQuestRec* lastGroup = book.First;
    for (std::size_t g = 0; g < groupCount; ++g) {
        // The running number keeps names distinct when the same place is drawn twice.
        const std::string name = Pick(dice, v.places) + ' ' + std::to_string(g + 1);
        lastGroup = Place(book, std::make_unique<GQuestRec>("", name, qkGroup), lastGroup);
        lastGroup->Expanded = dice.OneIn(3);
        if (dice.OneIn(4)) {
            lastGroup->Note = SampleNote(dice);
        }
        groups.push_back(lastGroup);
    }

    std::vector<GQuestRec*> quests;
    // Quests carry on from the last group, or from the head when there are no groups.
    GQuestRec* lastQuest = lastGroup;
    for (std::size_t q = 0; q < questCount; ++q) {
        const std::string name = Pick(dice, v.deeds) + ' ' + std::to_string(q + 1);
        lastQuest = Place(book, std::make_unique<GQuestRec>("", name, qkQuest), lastQuest);
        if (!groups.empty()) {
            lastQuest->AssignTo(groups[dice.Below(groups.size())]);
        }
        lastQuest->Done = dice.OneIn(4);
        lastQuest->Expanded = dice.OneIn(3);
        if (dice.OneIn(3)) {
            lastQuest->Note = SampleNote(dice);
        }
        quests.push_back(lastQuest);
    }

    // Entries must start from the real end of the chain, so it is walked to the record without a
    // successor instead of relying on where the last quest stands.
    GQuestRec* last = lastQuest;
    while (last->Next != nullptr) {
        last = last->Next;
    }
    std::unordered_set<std::string> texts;
    std::size_t made = 0;
    for (const SampleEntry& entry : entries) {
        if (made == entryCount) {
            break;
        }
        auto rec = std::make_unique<GQuestRec>(std::string(Trim(entry.dateLine)),
                                               std::string(Trim(entry.textLine)), qkFreeEntry);
        // Of equal texts only the first is kept, with its earlier date. A skipped record is freed
        // here, makes no further draws and does not count towards entryCount.
        if (rec->Text.empty() || !texts.emplace(rec->Text).second) {
            continue;
        }
        last = Place(book, std::move(rec), last);
        if (!quests.empty() && dice.OneIn(3)) {
            last->AssignTo(quests[dice.Below(quests.size())]);
        }
        if (dice.OneIn(10)) {
            last->Note = SampleNote(dice);
        }
        ++made;
    }
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        rec->Seen = true; // as the last read left them
    }
}

} // namespace

std::vector<SampleEntry> SampleEntries(std::size_t count, std::uint32_t seed) {
    Dice dice(seed);
    const Vocabulary& v = Words();
    std::vector<SampleEntry> entries;
    entries.reserve(count);
    std::size_t day = 1;
    std::size_t dayOfMonth = 3;
    std::size_t month = 0;
    // count only ends the loop and sizes the reserve. No draw depends on it, which is why a longer
    // list begins with the same entries as a shorter one.
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && dice.OneIn(4)) {
            ++day;
            // Months have 30 days here: the day after 30 is 1 of the next month, and the twelfth
            // month leads back to the first. The running day number never resets.
            if (++dayOfMonth > 30) {
                dayOfMonth = 1;
                month = (month + 1) % v.months.size();
            }
        }
        SampleEntry entry;
        entry.dateLine = "<FONT COLOR=\"9F0000\">" + std::to_string(dayOfMonth) + ' ' +
                         v.months[month] + ", " + v.day + ' ' + std::to_string(day) + "</FONT><BR>";
        // The first entry has nothing to repeat, and Below(0) would divide by zero. A repeat
        // copies the earlier line whole, with any blanks in front of it.
        if (i > 0 && dice.OneIn(20)) {
            entry.textLine = entries[dice.Below(i)].textLine;
        } else {
            entry.textLine = SampleText(dice, dice.Between(100, 300), 300);
            if (dice.OneIn(30)) {
                entry.textLine.insert(0, dice.OneIn(2) ? "  " : "\t");
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string SampleJournal(const std::vector<SampleEntry>& entries) {
    std::string out;
    std::size_t size = 2;
    for (const SampleEntry& entry : entries) {
        // The 11 bytes are 2 for the line end after the date, 7 for the text's line end with the
        // <P> line, and 2 for a possible blank line. With the 2 for the closing line, out never
        // has to grow.
        size += entry.dateLine.size() + entry.textLine.size() + 11;
    }
    out.reserve(size);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Puts a blank line before the 7th, 14th, 21st entry and so on.
        if (i % 7 == 6) {
            out += "\r\n";
        }
        out += entries[i].dateLine;
        out += "\r\n";
        out += entries[i].textLine;
        out += "\r\n<P>\r\n";
    }
    out += "\r\n";
    return out;
}

std::size_t SampleGroupCount(std::size_t records) {
    // One group per hundred records, from 1 to 60, but never more than half the records: 1000 give
    // 10, 20 give 1, and a single record gives none.
    return std::min(records / 2, std::clamp<std::size_t>(records / 100, 1, 60));
}

std::size_t SampleQuestCount(std::size_t records) {
    // The cap at what the groups leave over keeps groups and quests within records, so the
    // subtraction in FillSampleBook cannot wrap. For 1000 records it is 62, and for a single one
    // it is 1.
    return std::min(records - SampleGroupCount(records),
                    std::clamp<std::size_t>(records / 16, 1, 300));
}

void FillSampleBook(GQuestLst& book, const std::vector<SampleEntry>& entries, std::uint32_t seed) {
    // Counting at least 20 records gives even an empty or very short list one group and one quest.
    const std::size_t records = std::max<std::size_t>(entries.size(), 20);
    Fill(book, entries, SampleGroupCount(records), SampleQuestCount(records), entries.size(), seed);
}

void FillSampleBook(GQuestLst& book, std::size_t records, std::uint32_t seed) {
    const std::size_t groups = SampleGroupCount(records);
    const std::size_t quests = SampleQuestCount(records);
    // For 1000 records this is 1000 - 10 - 62 = 928, and the first try draws 928 + 92 + 16 = 1036
    // entries.
    const std::size_t wanted = records - groups - quests;
    // Repeats are about one in twenty, so a tenth more entries than wanted nearly always
    // holds enough distinct texts; the loop covers the rare seed for which it does not.
    std::size_t count = wanted + wanted / 10 + 16;
    for (;;) {
        const std::vector<SampleEntry> entries = SampleEntries(count, seed);
        std::unordered_set<std::string> distinct;
        for (const SampleEntry& entry : entries) {
            distinct.insert(CleanedText(entry));
        }
        // Fill skips empty texts, so they must not count here either, or it could run out of
        // entries before it reaches wanted.
        distinct.erase(std::string());
        if (distinct.size() >= wanted) {
            Fill(book, entries, groups, quests, wanted, seed);
            return;
        }
        // The next try starts again from the same seed, so it repeats these entries and adds as
        // many new ones.
        count *= 2;
    }
}
