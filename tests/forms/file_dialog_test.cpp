#include "forms/file_dialog.h"
#include "support/gui_helpers.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>

namespace {

// Without a handler Qt's chooser asks: it proposes the path, and its answer comes back.
TEST(SaveFileDialogTest, withoutHandlerQtsChooserProposesThePathAndAnswers) {
    const QTemporaryDir dir;
    const std::string proposed = dir.filePath("TOLVANE.HTML").toStdString();
    for (const bool accept : {false, true}) {
        std::string shown;
        AnswerModal([&shown, accept](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr) << "the modal window is no file chooser";
            shown = chooser->selectedFiles().value(0).toStdString();
            // QFileDialog::accept takes the typed name, as its Save button does.
            QDialog* dialog = chooser;
            accept ? dialog->accept() : dialog->reject();
        });
        const std::string answer = SaveFileDialog("Export", proposed, "HTML (*.html)");
        EXPECT_EQ(shown, proposed);
        EXPECT_EQ(answer, accept ? proposed : std::string());
    }
}

TEST(SaveFileDialogTest, handlerAnswersInsteadOfTheChooser) {
    SetSaveFileHandler([](const std::string& caption, const std::string& proposed,
                          const std::string& filter) { return caption + proposed + filter; });
    EXPECT_EQ(SaveFileDialog("a", "b", "c"), "abc");
    SetSaveFileHandler(nullptr);
}

} // namespace
