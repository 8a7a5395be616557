// The exported page on its own: its title names the game's folder from whatever bytes the
// name is, and the local day; its contents list links every group and quest to its section by
// an anchor that stays with the record; a quest's heading and first entry stand together for
// print; and the page passes libxml2's HTML and XML parsers and HTML Tidy.

#include "export_page_reader.h"
#include "export_tools.h"
#include "main_window_fixture.h"

#include "app/export_html.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// 26 December 2026, 12:00 UTC: the same day in every zone from UTC-11 to UTC+11.
constexpr std::time_t kNoon = 1798286400;

bool IsUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(QByteArray::fromStdString(bytes));
    return !decoder.hasError();
}

// The lines of ReadPage that start with prefix, that prefix and its blank taken off.
Lines Starting(const Lines& lines, const std::string& prefix) {
    Lines found;
    for (const std::string& line : lines) {
        if (line.starts_with(prefix + " ")) {
            found.push_back(line.substr(prefix.size() + 1));
        }
    }
    return found;
}

struct FolderCase {
    const char* name;
    std::string folder; // the bytes the system gives
    std::string shown;  // the folder's name in the title, UTF-8
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class PageTitle : public testing::TestWithParam<FolderCase> {};

TEST_P(PageTitle, namesTheFolderAsTextInValidMarkup) {
    SampleBook sample;
    sample.Group("Альфа");
    const std::string page = BookAsHtml(sample.book, GetParam().folder, kNoon);

    EXPECT_TRUE(IsUtf8(page));
    std::string error;
    const Lines lines = ReadPage(page, &error);
    EXPECT_EQ(error, "");
    const std::string title = GetParam().shown + " — квесты и записи на 26.12.2026";
    EXPECT_EQ(Starting(lines, "head-title"), Lines{title});
    EXPECT_EQ(Starting(lines, "title"), Lines{title});
    ASSERT_EQ(Starting(lines, "where").size(), 1U);
    EXPECT_TRUE(Starting(lines, "where")[0].ends_with(GetParam().shown));
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageTitle,
    testing::Values(
        FolderCase{"utf8", "/home/you/Игра", "Игра"},
        FolderCase{"windows1251", "/home/you/\xC8\xE3\xF0\xE0", "Игра"},
        FolderCase{"markup", "/games/<b>&\"'1", "<b>&\"'1"},
        FolderCase{"controlCharacters",
                   "/games/a\x01\x1F"
                   "b",
                   "a\uFFFD\uFFFDb"},
        FolderCase{"fourByteCharacter", "/games/\xF0\x9F\x90\x89", "\U0001F409"},
        FolderCase{"noncharacter", "/games/x\xEF\xBF\xBE", "x\uFFFD"},
        // Not UTF-8, each read as Windows-1251: an overlong '/', a surrogate, a sequence cut
        // at the end, a stray continuation byte, a code point above U+10FFFF.
        FolderCase{"overlong", "/games/x\xC0\xAFy", "xАЇy"},
        FolderCase{"surrogate", "/games/\xED\xA0\x80", "н\u00A0Ђ"},
        FolderCase{"cutSequence", "/games/Иг\xD1", "Р\u0098РіС"},
        FolderCase{"strayContinuation", "/games/\x80", "Ђ"},
        FolderCase{"aboveUnicode", "/games/\xF4\x90\x80\x80", "ф\u0452Ђ\u0402"},
        FolderCase{"root", "/", "/"}),
    [](const auto& row) { return std::string(row.param.name); });

// TZ set for one test, and put back as it was.
class ZoneForTest {
public:
    explicit ZoneForTest(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneForTest() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(PageDate, isTheLocalDayOfTheExport) {
    // 31 December 2026, 20:30 UTC, and 1 January 2027, 02:00 UTC.
    const std::time_t evening = 1798749000;
    const std::time_t night = evening + 5 * 3600 + 30 * 60;
    struct Case {
        const char* zone;
        std::time_t when;
        const char* date;
    };
    for (const Case& c :
         {Case{"UTC0", evening, "31.12.2026"}, Case{"<+10>-10", evening, "01.01.2027"},
          Case{"UTC0", night, "01.01.2027"}, Case{"<-05>5", night, "31.12.2026"},
          Case{"<+03>-3", kNoon, "26.12.2026"}}) {
        ZoneForTest zone(c.zone);
        SampleBook sample;
        std::string error;
        const Lines lines = ReadPage(BookAsHtml(sample.book, "/g", c.when), &error);
        EXPECT_EQ(Starting(lines, "title"), Lines{std::string("g — квесты и записи на ") + c.date})
            << c.zone;
    }
}

// Three groups, one of them empty, quests with and without a group, done or not, with and
// without entries, and free entries.
struct ContentsBook {
    SampleBook sample;
    ContentsBook() {
        GQuestRec* north = sample.Group("Север");
        sample.Group("Пустая");
        GQuestRec* south = sample.Group("Юг");
        GQuestRec* old = sample.Quest("Старый", north, true);
        sample.Quest("Новый", north);
        GQuestRec* far = sample.Quest("Дальний", south);
        // Only a damaged file holds a quest whose group is not there.
        sample.Quest("Сам по себе", south, true)->OwnerId = 0;
        sample.Entry("Запись 1", old);
        sample.Entry("Запись 2", far);
        sample.Entry("Свободная");
    }
};

// Every link of the contents leads to exactly one section, in the order the page shows them,
// and names it as its heading does.
TEST(PageContents, linksEverySectionInPageOrder) {
    ContentsBook book;
    const std::string page = BookAsHtml(book.sample.book, "/g", kNoon);
    std::string error;
    const Lines lines = ReadPage(page, &error);
    ASSERT_EQ(error, "");

    // Each section's anchor and the name its heading shows: a part's own text, a group's or
    // quest's name line after it.
    std::map<std::string, std::string> heading;
    Lines anchors;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t hash = lines[i].find(" #");
        if (hash == std::string::npos || lines[i].starts_with("link ")) {
            continue;
        }
        const std::string rest = lines[i].substr(hash + 1);
        const std::size_t blank = rest.find(' ');
        const std::string anchor = rest.substr(0, blank);
        EXPECT_FALSE(heading.contains(anchor)) << anchor << " is not unique";
        anchors.push_back(anchor);
        if (blank != std::string::npos) {
            heading[anchor] = rest.substr(blank + 1);
        } else {
            const auto name =
                std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end(),
                             [](const auto& line) { return line.starts_with("name "); });
            heading[anchor] = name == lines.end() ? "" : name->substr(5);
        }
    }
    Lines links;
    Lines marked;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("link ")) {
            continue;
        }
        const std::string target = lines[i].substr(5, lines[i].find(' ', 5) - 5);
        links.push_back(target);
        EXPECT_EQ(heading[target], lines[i].substr(6 + target.size())) << target;
        if (i + 1 < lines.size() && lines[i + 1] == "mark (выполнен)") {
            marked.push_back(heading[target]);
        }
    }
    EXPECT_EQ(links, anchors);
    EXPECT_EQ(links.size(), 9U); // three groups, four quests, the ungrouped ones, the free ones
    EXPECT_EQ(marked, (Lines{"Старый", "Сам по себе"}));
}

// A link someone kept leads to the same quest after the book has grown and been saved and read
// again, and an export of an unchanged book is the same page.
TEST(PageContents, anchorsStayWithTheirRecords) {
    TempDir dir;
    ContentsBook book;
    const std::string before = BookAsHtml(book.sample.book, "/g", kNoon);
    const std::string file = dir.File("TOLVANE.DAT");
    ASSERT_TRUE(book.sample.book.SaveData(file));
    GQuestLst loaded;
    loaded.LoadData(file);
    EXPECT_EQ(BookAsHtml(loaded, "/g", kNoon), before);

    const auto linksOf = [](const std::string& page) {
        std::string error;
        std::map<std::string, std::string> links; // text -> target
        for (const std::string& link : Starting(ReadPage(page, &error), "link")) {
            links[link.substr(link.find(' ') + 1)] = link.substr(0, link.find(' '));
        }
        return links;
    };
    const auto old = linksOf(before);
    // Deleting a quest and adding a group and a quest moves the places of later records.
    for (GQuestRec* rec = book.sample.book.First->Next; rec != nullptr; rec = rec->Next) {
        if (rec->Text == Cp1251("Новый")) {
            rec->Unlink();
            delete rec;
            break;
        }
    }
    GQuestRec* east = book.sample.Group("Восток");
    book.sample.Quest("Первый", east);
    const auto grown = linksOf(BookAsHtml(book.sample.book, "/g", kNoon));
    for (const char* name : {"Север", "Юг", "Старый", "Дальний", "Сам по себе"}) {
        EXPECT_EQ(grown.at(name), old.at(name)) << name;
    }
    EXPECT_EQ(grown.size(), old.size() + 1);
}

// Printed, a quest's heading stays with what comes first under it: the heading, the comment
// and the first entry stand in one box, the later entries after it.
TEST(PageLead, holdsTheHeadingTheCommentAndTheFirstEntryOnly) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* three = sample.Quest("Три", group);
    three->Note = Cp1251("комментарий");
    sample.Quest("Ни одной", group);
    GQuestRec* one = sample.Quest("Одна", group);
    for (const char* text : {"первая", "вторая", "третья"}) {
        sample.Entry(text, three);
    }
    sample.Entry("единственная", one);

    // Each quest's lead as "name: what it holds", and what follows it in the quest.
    QXmlStreamReader xml(QByteArray::fromStdString(BookAsHtml(sample.book, "/g", kNoon)));
    std::map<std::string, Lines> lead;
    std::map<std::string, Lines> rest;
    std::string quest;
    int depth = 0;
    int questDepth = -1;
    int leadDepth = -1;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == leadDepth) {
                leadDepth = -1;
            }
            if (depth == questDepth) {
                questDepth = -1;
            }
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        ++depth;
        const QString cls = xml.attributes().value("class").toString();
        if (cls.startsWith("quest")) {
            questDepth = depth;
        } else if (cls == "lead") {
            leadDepth = depth;
        } else if (questDepth >= 0 && (cls == "name" || cls == "comment" || cls == "text")) {
            const std::string text = xml.readElementText().toStdString();
            --depth; // readElementText has read the end too
            if (cls == "name") {
                quest = text;
            }
            (leadDepth >= 0 ? lead : rest)[quest].push_back(text);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(lead, (std::map<std::string, Lines>{{"Три", {"Три", "комментарий", "первая"}},
                                                  {"Ни одной", {"Ни одной"}},
                                                  {"Одна", {"Одна", "единственная"}}}));
    EXPECT_EQ(rest, (std::map<std::string, Lines>{{"Три", {"вторая", "третья"}}}));
}

// Every kind of record and text, the markup characters and a folder named in Windows-1251.
std::string RichPage() {
    ContentsBook book;
    GQuestRec* group = book.sample.Group("А & <Б>");
    group->Note = Cp1251("\"кавычки\" и 'апострофы'");
    GQuestRec* quest = book.sample.Quest("Квест <1>", group, true);
    quest->Note = Cp1251("две\r\nстроки");
    GQuestRec* entry = book.sample.Entry("", quest);
    entry->Text = Cp1251("Звон") + "\x07\x98\x7F" + Cp1251("колокола");
    entry->Note = Cp1251("прим. ]]> --");
    return BookAsHtml(book.sample.book, "/home/you/\xC8\xE3\xF0\xE0 <&>", kNoon);
}

// libxml2's HTML and XML parsers, and HTML Tidy, which knows HTML5's elements and nesting.
TEST(PageValidity, parsersAndTidyFindNothingToSay) {
    REQUIRE_TOOL("xmllint", "libxml2-utils");
    REQUIRE_TOOL("tidy", "tidy");
    TempDir dir;
    const std::string file = dir.File("page.html");
    std::ofstream(file, std::ios::binary) << RichPage();
    for (const char* check : {"xmllint --noout --nonet --html", "xmllint --noout --nonet",
                              "tidy -quiet -errors -utf8"}) {
        std::string output;
        EXPECT_EQ(RunTool(std::string(check) + " '" + file + "'", &output), 0) << check << output;
        EXPECT_EQ(output, "") << check;
    }
}

} // namespace
