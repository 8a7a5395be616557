// The exported page as a player meets it: opened in a real browser (Debian's Chromium,
// headless), shown on screen and printed to PDF. Printed, no page ends with a group's or a
// quest's heading and no entry is split between pages; the print shows the title with the
// folder's name and no link's address.

#include "export_tools.h"
#include "main_window_fixture.h"

#include "app/export_html.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

constexpr std::time_t kNoon = 1798286400; // 26 December 2026, 12:00 UTC

std::string Number(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Three groups of fourteen quests, their entries of one to four of varied length, so that
// page ends fall at every kind of place. Each entry's text is marked at both ends ("<07.2",
// "07.2>") to find whether a page holds it whole.
class PageInBrowser : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL("chromium", "chromium");
        REQUIRE_TOOL("pdftotext", "poppler-utils");
        REQUIRE_TOOL("pdfinfo", "poppler-utils");
        SampleBook sample;
        int questNo = 0;
        for (int g = 1; g <= 3; ++g) {
            GQuestRec* group = sample.Group("Группа " + std::to_string(g));
            group->Note = Cp1251("О группе " + std::to_string(g));
            for (int q = 0; q < 14; ++q) {
                const std::string number = Number(++questNo);
                GQuestRec* quest = sample.Quest("Квест " + number, group, questNo % 4 == 0);
                quests.push_back("Квест " + number);
                if (questNo % 3 == 0) {
                    quest->Note = Cp1251("Мой комментарий к квесту " + number);
                }
                for (int e = 1; e <= 1 + (questNo * 7) % 4; ++e) {
                    const std::string id = number + "." + std::to_string(e);
                    std::string text = "<" + id + " Я поговорил с трактирщиком.";
                    for (int k = 0; k < (questNo + e * 5) % 9; ++k) {
                        text += " Он сказал, что видел в лесу странного путника с посохом.";
                    }
                    GQuestRec* entry = sample.Entry(text + " " + id + ">", quest);
                    if (e == 2) {
                        entry->Note = Cp1251("примечание " + id);
                    }
                    entries.push_back(id);
                }
            }
        }
        page = dir.File("page.html");
        std::ofstream(page, std::ios::binary)
            << BookAsHtml(sample.book, "/home/you/\xC8\xE3\xF0\xE0", kNoon);
    }

    // Chromium headless with its profile in the test's folder, on the page.
    std::string Chromium(const std::string& options) const {
        return "HOME='" + dir.File("home") + "' timeout 90 chromium --headless --no-sandbox " +
               "--disable-gpu --user-data-dir='" + dir.File("profile") + "' " + options +
               " 'file://" + page + "'";
    }

    std::string Text(const std::string& pdf, int pageNo = 0) const {
        std::string text;
        const std::string pages =
            pageNo > 0 ? "-f " + std::to_string(pageNo) + " -l " + std::to_string(pageNo) : "";
        EXPECT_EQ(RunTool("pdftotext -enc UTF-8 " + pages + " '" + pdf + "' -", &text), 0) << text;
        return text;
    }

    TempDir dir;
    std::string page;
    Lines quests;
    Lines entries;
};

// A group's or a quest's heading as the sample book names them: "Группа 1", "Квест 07", the
// completed ones with " (выполнен)" after.
bool IsHeading(std::string line) {
    const std::string done = " (выполнен)";
    if (line.size() > done.size() &&
        line.compare(line.size() - done.size(), done.size(), done) == 0) {
        line.resize(line.size() - done.size());
    }
    for (const std::string kind : {"Группа ", "Квест "}) {
        if (line.size() > kind.size() && line.compare(0, kind.size(), kind) == 0) {
            return line.find_first_not_of("0123456789", kind.size()) == std::string::npos;
        }
    }
    return false;
}

TEST_F(PageInBrowser, printsEveryHeadingWithWhatFollowsItAndNoEntrySplit) {
    const std::string pdf = dir.File("page.pdf");
    std::string output;
    ASSERT_EQ(RunTool(Chromium("--no-pdf-header-footer --print-to-pdf='" + pdf + "'"), &output), 0)
        << output;
    ASSERT_EQ(RunTool("pdfinfo '" + pdf + "'", &output), 0) << output;
    const std::size_t pagesLine = output.find("Pages:");
    ASSERT_NE(pagesLine, std::string::npos) << output;
    const int pages = std::stoi(output.substr(pagesLine + 6));
    ASSERT_GE(pages, 4) << "too few page ends to judge";

    const std::string all = Text(pdf);
    EXPECT_NE(all.find("Игра — квесты и записи на 26.12.2026"), std::string::npos) << all;
    EXPECT_NE(all.find("(выполнен)"), std::string::npos);
    EXPECT_NE(all.find("Мой комментарий к квесту 03"), std::string::npos);
    EXPECT_EQ(all.find("#q"), std::string::npos) << "a link's address was printed";
    EXPECT_EQ(all.find("file:"), std::string::npos) << "the page's address was printed";
    std::size_t at = all.find("\nКвесты\n");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& quest : quests) {
        at = all.find(quest, at);
        EXPECT_NE(at, std::string::npos) << quest << " is missing or out of order";
    }

    bool body = false; // the pages before the part "Квесты" are the contents
    std::size_t seen = 0;
    for (int p = 1; p <= pages; ++p) {
        const std::string text = Text(pdf, p);
        Lines lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.find_first_not_of(" \f") != std::string::npos) {
                lines.push_back(line);
            }
        }
        body = body || std::find(lines.begin(), lines.end(), "Квесты") != lines.end();
        if (body && p < pages && !lines.empty()) {
            EXPECT_FALSE(IsHeading(lines.back()))
                << "page " << p << " ends with the heading " << lines.back();
        }
        for (const std::string& id : entries) {
            const bool starts = text.find("<" + id) != std::string::npos;
            const bool ends = text.find(id + ">") != std::string::npos;
            EXPECT_EQ(starts, ends) << "entry " << id << " is split at the end of page " << p;
            seen += starts && ends ? 1 : 0;
        }
    }
    EXPECT_EQ(seen, entries.size());
}

TEST_F(PageInBrowser, showsOnScreen) {
    const std::string png = dir.File("page.png");
    std::string output;
    ASSERT_EQ(RunTool(Chromium("--window-size=1000,1400 --screenshot='" + png + "'"), &output), 0)
        << output;
    std::ifstream in(png, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    in.seekg(0, std::ios::end);
    EXPECT_GT(in.tellg(), 20000) << "a blank picture";
}

} // namespace
