// The find dialog on the sample books: one keystroke in its text field, timed with the search
// over the whole book, the list of matches replaced and the events it leaves (the drawing).
// The dialog is shown without its modal loop, so that the benchmark can type into it.

#include "sample_window.h"
#include "stopwatch.h"

#include "app/find_form.h"
#include "app/text_search.h"
#include "core/cp1251.h"
#include "forms/edits.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

void TypeCharacter(QWidget* widget, QChar character) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

bool Holds(std::string_view text, std::string_view pattern) {
    return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                       [](char a, char b) {
                           return FoldCase(static_cast<unsigned char>(a)) ==
                                  FoldCase(static_cast<unsigned char>(b));
                       }) != text.end();
}

// The records that should be listed, counted the slow way.
std::size_t ExpectedMatches(const GQuestLst& book, const std::string& pattern) {
    std::size_t count = 0;
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind != qkHead &&
            (Holds(rec->Text, pattern) || Holds(rec->Date, pattern) || Holds(rec->Note, pattern))) {
            ++count;
        }
    }
    return count;
}

void BM_FindKeystroke(benchmark::State& state, const char* typedUtf8) {
    const SampleWindow window(static_cast<std::size_t>(state.range(0)));
    const QString typed = QString::fromUtf8(typedUtf8);
    const std::size_t expected = ExpectedMatches(window.Book(), Cp1251(typedUtf8));
    auto* dialog = new TFindForm(window.Book());
    dialog->Show();
    QApplication::processEvents();
    QWidget* field = dialog->Edit1->Widget();
    double total = 0;
    for (auto _ : state) {
        dialog->Edit1->SetText("");
        for (qsizetype i = 0; i + 1 < typed.size(); ++i) {
            TypeCharacter(field, typed[i]);
        }
        QApplication::processEvents();
        const double seconds = SecondsOf([&] {
            TypeCharacter(field, typed.back());
            QApplication::processEvents();
        });
        state.SetIterationTime(seconds);
        total += seconds;
        if (dialog->Found().size() != expected) {
            state.SkipWithError("the dialog listed other records than the book holds");
            break;
        }
    }
    dialog->Free();
    QApplication::processEvents();
    if (state.error_occurred()) {
        return;
    }
    state.counters["ms"] = PerCommandMs(total, state);
    state.counters["rows"] = static_cast<double>(expected);
    state.counters["records"] = static_cast<double>(window.Folder().records);
}
// A first letter matches nearly every record: the longest list.
BENCHMARK_CAPTURE(BM_FindKeystroke, first_letter, "о")->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_FindKeystroke, last_letter_of_word, "кольцо")->Apply(WindowSizes);
BENCHMARK_CAPTURE(BM_FindKeystroke, no_match, "дракон")->Apply(WindowSizes);

} // namespace
