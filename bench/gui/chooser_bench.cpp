// " В квест" on books with a quest for every ten records (20,000 at 200,000): opening the
// dialog, which makes every quest's text and folded names, and one keystroke in its text field,
// timed with the narrowing, the list replaced and the events it leaves (the drawing). The
// dialog is shown without its modal loop, so that the benchmark can type into it.

#include "sample_window.h"
#include "stopwatch.h"

#include "sample_book.h"

#include "app/chooser_form.h"
#include "app/text_search.h"
#include "core/cp1251.h"
#include "forms/edits.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

constexpr std::uint32_t kSeed = 1251;

// The letter travels in the event's text, so no key code is needed. sendEvent delivers at once and
// does not take ownership, which is why both events can live on the stack.
void TypeCharacter(QWidget* widget, QChar character) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// The sample book of records records, its quests brought up to a tenth of them: the sample
// has a few hundred, a player who files everything has many more. The added quests take the
// place of journal entries, so that the book keeps its size.
std::unique_ptr<GQuestLst> ManyQuestBook(std::size_t records) {
    // For 5000 records the aim is 500 quests: if the sample had 300, then 200 are added and the
    // fill is asked for 4800 records. A sample that already reaches the aim gets none, and the
    // comparison keeps the unsigned subtraction from wrapping.
    const std::size_t quests = records / 10;
    const std::size_t sampleQuests = SampleQuestCount(records);
    const std::size_t added = quests > sampleQuests ? quests - sampleQuests : 0;
    auto book = std::make_unique<GQuestLst>();
    FillSampleBook(*book, records - added, kSeed);
    // The groups are gathered before any quest is added and then take the new quests in turn. At
    // least one must exist whenever quests are added, since its index is taken modulo their
    // number.
    std::vector<GQuestRec*> groups;
    for (GQuestRec* rec = book->First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkGroup) {
            groups.push_back(rec);
        }
    }
    static const std::array<const char*, 8> deeds = {"Поиск", "Охота на", "Письмо для", "Долг",
                                                     "Тайна", "Дорога к", "Клинок для", "Сделка с"};
    static const std::array<const char*, 11> whom = {
        "кузнеца",  "Ульвира",   "старой башни", "торговца",    "северного клана", "ведьмы",
        "капитана", "монастыря", "Эльвиры",      "караванщика", "гильдии магов"};
    for (std::size_t i = 0; i < added; ++i) {
        // The first part changes with every quest and the second with every eighth, so the pairs
        // repeat after 88; the number at the end keeps each text different. For i = 9 the text is
        // "Охота на Ульвира 10".
        const std::string name = std::string(deeds[i % deeds.size()]) + " " +
                                 whom[(i / deeds.size()) % whom.size()] + " " +
                                 std::to_string(i + 1);
        auto* quest = new GQuestRec("", Cp1251(name), qkQuest);
        quest->InsertNew(book->First, book->TakeId());
        quest->AssignTo(groups[i % groups.size()]);
        quest->Done = i % 5 == 0;
    }
    return book;
}

// A book is built at the first request for its size and kept, so later benchmarks of that size
// share it. They get it const, since a change made by one would be met by the next.
struct Books {
    std::map<std::size_t, std::unique_ptr<GQuestLst>> bySize;
    const GQuestLst& Of(std::size_t records) {
        auto& book = bySize[records];
        if (!book) {
            book = ManyQuestBook(records);
        }
        return *book;
    }
};

Books& SampleBooks() {
    static Books books;
    return books;
}

std::size_t QuestCount(const GQuestLst& book) {
    std::size_t count = 0;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        count += rec->Kind == qkQuest ? 1U : 0U;
    }
    return count;
}

// Compares byte by byte with case folded. The casts matter because CP1251 puts Cyrillic letters
// above 127, where a signed char is negative.
bool Holds(std::string_view text, std::string_view pattern) {
    return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                       [](char a, char b) {
                           return FoldCase(static_cast<unsigned char>(a)) ==
                                  FoldCase(static_cast<unsigned char>(b));
                       }) != text.end();
}

// The quests that should be listed, counted the slow way.
std::size_t ExpectedMatches(const GQuestLst& book, const std::string& pattern) {
    // A quest counts once, whether its own text, its group's text or both hold the pattern. The
    // groups are collected in the same pass, so a group has to stand before its quests in the list
    // to be found here.
    std::map<std::uint32_t, const GQuestRec*> groups;
    std::size_t count = 0;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkGroup) {
            groups.emplace(rec->Id, rec);
        }
        if (rec->Kind != qkQuest) {
            continue;
        }
        const auto group = groups.find(rec->OwnerId);
        if (Holds(rec->Text, pattern) ||
            (group != groups.end() && Holds(group->second->Text, pattern))) {
            ++count;
        }
    }
    return count;
}

// The record at First is left out of the count: a book with 5000 records after it reports 5000.
void SetCounters(benchmark::State& state, const GQuestLst& book, double total) {
    std::size_t records = 0;
    for (const GQuestRec* rec = book.First->Next; rec != nullptr; rec = rec->Next) {
        ++records;
    }
    state.counters["ms"] = PerCommandMs(total, state);
    state.counters["records"] = static_cast<double>(records);
    state.counters["quests"] = static_cast<double>(QuestCount(book));
}

void BM_ChooserOpens(benchmark::State& state) {
    const GQuestLst& book = SampleBooks().Of(static_cast<std::size_t>(state.range(0)));
    const std::size_t quests = QuestCount(book);
    double total = 0;
    for (auto _ : state) {
        TChooserForm* dialog = nullptr;
        // Building the dialog, showing it and handling the events that follow are timed as one.
        // Free and the events it leaves run after the clock has stopped, so they burden neither
        // this iteration nor the next.
        const double seconds = SecondsOf([&] {
            dialog = new TChooserForm(book);
            dialog->Show();
            QApplication::processEvents();
        });
        state.SetIterationTime(seconds);
        total += seconds;
        const bool allListed = dialog->Listed().size() == quests;
        dialog->Free();
        QApplication::processEvents();
        if (!allListed) {
            state.SkipWithError("the dialog did not list every quest at first");
            break;
        }
    }
    if (!state.error_occurred()) {
        SetCounters(state, book, total);
    }
}
BENCHMARK(BM_ChooserOpens)->Apply(WindowSizes);

void BM_ChooserKeystroke(benchmark::State& state, const char* typedUtf8) {
    const GQuestLst& book = SampleBooks().Of(static_cast<std::size_t>(state.range(0)));
    const QString typed = QString::fromUtf8(typedUtf8);
    // Counted once, before the loop: typing narrows the list but leaves the book as it is.
    const std::size_t expected = ExpectedMatches(book, Cp1251(typedUtf8));
    auto* dialog = new TChooserForm(book);
    dialog->Show();
    QApplication::processEvents();
    QWidget* field = dialog->Edit1->Widget();
    double total = 0;
    for (auto _ : state) {
        // Emptying the field makes every iteration narrow the list from the same start. For
        // "кузнеца" six letters are then typed untimed and the seventh is timed; for "о" the inner
        // loop types nothing. The text must hold at least one letter, as the timed one is its
        // last.
        dialog->Edit1->SetText("");
        for (qsizetype i = 0; i + 1 < typed.size(); ++i) {
            TypeCharacter(field, typed[i]);
        }
        // Handles what the earlier letters left behind, which would otherwise be counted with the
        // timed one.
        QApplication::processEvents();
        const double seconds = SecondsOf([&] {
            TypeCharacter(field, typed.back());
            QApplication::processEvents();
        });
        state.SetIterationTime(seconds);
        total += seconds;
        if (dialog->Listed().size() != expected) {
            state.SkipWithError("the dialog listed other quests than the book holds");
            break;
        }
    }
    // The dialog is freed before the error is looked at, so a skipped run does not leave it open
    // either.
    dialog->Free();
    QApplication::processEvents();
    if (state.error_occurred()) {
        return;
    }
    SetCounters(state, book, total);
    state.counters["rows"] = static_cast<double>(expected);
}
// A first letter matches most quests: the longest list.
BENCHMARK_CAPTURE(BM_ChooserKeystroke, first_letter, "о")->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_ChooserKeystroke, last_letter_of_word, "кузнеца")->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_ChooserKeystroke, no_match, "дракон")->Apply(WindowSizes);

} // namespace
