/*
 * Turns a book into one web page held in a string and writes that string to a file. Sections first
 * sorts the chain into groups, quests and entries by owner; the Append functions then add to a
 * single output string in page order: head, contents, groups with their quests, loose entries. The
 * contents list and the body both take their ids from Anchor and the two fixed anchors, so they
 * have to agree on which sections exist. Book texts stay in Windows-1251 until AppendText escapes
 * and converts them.
 */
#include "app/export_html.h"

#include "app/export_markup.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Only the last argument is escaped. tag and cssClass go in as they are, so they must be plain
// names that need no escaping. The element ends with a line break, which a browser shows as a
// blank when the element is inline, as the span marks are.
void AppendElement(std::string& out, const char* tag, const char* cssClass,
                   std::string_view cp1251) {
    out += "<";
    out += tag;
    out += " class=\"";
    out += cssClass;
    out += "\">";
    AppendText(out, cp1251);
    out += "</";
    out += tag;
    out += ">\n";
}

// A group's or quest's comment is the player's own writing about it and is set apart as such;
// an entry's note reads as an aside to the game's text.
void AppendComment(std::string& out, const GQuestRec& rec) {
    if (!rec.Note.empty()) {
        AppendElement(out, "p", "comment", rec.Note);
    }
}

void AppendEntry(std::string& out, const GQuestRec& entry) {
    out += "<div class=\"entry\">\n";
    if (!entry.Date.empty()) {
        AppendElement(out, "p", "date", entry.Date);
    }
    AppendElement(out, "p", "text", entry.Text);
    if (!entry.Note.empty()) {
        AppendElement(out, "p", "note", entry.Note);
    }
    out += "</div>\n";
}

// Record Ids are unique in a book and never reused while it lives, so an anchor made of one
// names the same group or quest in every export of it.
std::string Anchor(const GQuestRec& rec) {
    // A group with Id 12 gives "g12" and a quest with Id 12 gives "q12". The letter also keeps the
    // id from starting with a digit.
    std::string anchor(1, rec.Kind == qkGroup ? 'g' : 'q');
    anchor += std::to_string(rec.Id);
    return anchor;
}

// Neither fixed anchor can equal a result of Anchor, which is one letter followed by digits.
constexpr std::string_view kUngroupedAnchor = "ungrouped";
constexpr std::string_view kFreeAnchor = "free";

// The folder's own name, the last part of its path; the root has none but its path.
std::string_view FolderName(std::string_view folder) {
    // Trailing slashes go first, or the last part would be empty: "/games/rpg/" becomes
    // "/games/rpg" and then "rpg". The size test keeps the root's single slash.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    const std::size_t slash = folder.rfind('/');
    // A name without a slash is returned whole, and so is "/", where nothing follows the slash.
    return slash == std::string_view::npos || slash + 1 == folder.size() ? folder
                                                                         : folder.substr(slash + 1);
}

// Printed, a heading never ends a page: it stays with the comment and the first entry after
// it (the "lead" box), and an entry is never split. Colours and links' underlines that print
// badly are for the screen only.
constexpr std::string_view kStyle = R"(<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 2em; line-height: 1.35; color: #111;
  background: #fff; }
h1 { font-size: 160%; margin: 0 0 0.2em; }
h2 { font-size: 135%; border-bottom: 1px solid #888; margin: 1.2em 0 0.4em; }
h3 { font-size: 120%; margin: 1em 0 0.2em; }
h4 { font-size: 105%; margin: 0.8em 0 0.2em; }
a { color: #1a4f8b; }
.where { margin: 0 0 1em; color: #555; }
.contents ul { margin: 0.2em 0; padding-left: 1.5em; }
.contents li { margin: 0.1em 0; }
.quest { margin-left: 1.5em; }
.quest.done .name { color: #555; }
.mark { font-size: 85%; font-weight: normal; color: #070; }
.entry { margin: 0.4em 0 0.4em 1.5em; break-inside: avoid; page-break-inside: avoid; }
.date { font-weight: bold; margin: 0; }
.text, .note, .comment { margin: 0.1em 0; white-space: pre-wrap; }
.comment { margin: 0.2em 0 0.5em; padding: 0.2em 0.6em; border-left: 4px solid #b8860b;
  background: #faf3e0; }
.note { margin-left: 1em; font-style: italic; font-size: 95%; color: #444; }
@media print {
  body { margin: 0; color: #000; }
  a { color: inherit; text-decoration: none; }
  .where, .quest.done .name, .mark, .note { color: #000; }
  .comment { background: none; border-left-color: #000; }
  h1, h2, h3, h4, .group > .comment { break-after: avoid; page-break-after: avoid; }
  .lead, .entry { break-inside: avoid; page-break-inside: avoid; }
}
</style>
)";

// The book's records sorted into the page's sections, each list in chain order.
struct Sections {
    // The lists hold pointers into the book and own nothing, so the book must outlive this object
    // and keep its records meanwhile.
    std::vector<const GQuestRec*> groups;
    std::vector<const GQuestRec*> ungrouped;
    std::vector<const GQuestRec*> loose; // free entries, and filed ones whose quest is gone
    // Both maps are keyed by the owner's Id and have no key for an owner with nothing under it;
    // read them through QuestsOf and EntriesOf.
    std::unordered_map<std::uint32_t, std::vector<const GQuestRec*>> questsOf;
    std::unordered_map<std::uint32_t, std::vector<const GQuestRec*>> entriesOf;

    explicit Sections(const GQuestLst& book) {
        std::unordered_set<std::uint32_t> groupIds;
        std::unordered_set<std::uint32_t> questIds;
        std::vector<const GQuestRec*> entries;
        std::vector<const GQuestRec*> quests;
        // The first pass only collects records and Ids. Owners are matched afterwards, so a quest
        // or entry that stands before its owner in the chain still finds it.
        for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
            switch (rec->Kind) {
            case qkGroup:
                groups.push_back(rec);
                groupIds.insert(rec->Id);
                break;
            case qkQuest:
                quests.push_back(rec);
                questIds.insert(rec->Id);
                break;
            case qkFiledEntry:
            case qkFreeEntry:
                entries.push_back(rec);
                break;
            default:
                break;
            }
        }
        for (const GQuestRec* quest : quests) {
            // A quest whose OwnerId names no group of this book goes to the ungrouped list instead
            // of dropping out of the page. With groups 3 and 5, a quest owned by 4 ends up there.
            if (groupIds.contains(quest->OwnerId)) {
                questsOf[quest->OwnerId].push_back(quest);
            } else {
                ungrouped.push_back(quest);
            }
        }
        for (const GQuestRec* entry : entries) {
            // The kind is tested as well as the owner, so a free entry stays loose even if its
            // OwnerId happens to equal a quest's Id.
            if (entry->Kind == qkFiledEntry && questIds.contains(entry->OwnerId)) {
                entriesOf[entry->OwnerId].push_back(entry);
            } else {
                loose.push_back(entry);
            }
        }
    }

    const std::vector<const GQuestRec*>& QuestsOf(const GQuestRec& group) const {
        return ListOf(questsOf, group);
    }
    const std::vector<const GQuestRec*>& EntriesOf(const GQuestRec& quest) const {
        return ListOf(entriesOf, quest);
    }

private:
    static const std::vector<const GQuestRec*>&
    ListOf(const std::unordered_map<std::uint32_t, std::vector<const GQuestRec*>>& map,
           const GQuestRec& rec) {
        // Static because a reference to it is returned: an owner without records gets this shared
        // empty list, and callers can loop without a test.
        static const std::vector<const GQuestRec*> none;
        const auto found = map.find(rec.Id);
        return found == map.end() ? none : found->second;
    }
};

void AppendHead(std::string& out, const std::string& folder, std::time_t when) {
    // The title is built as finished markup and then used twice without further escaping. Escaping
    // it again would turn the "&amp;" made from a folder's "&" into "&amp;amp;".
    std::string title;
    AppendFileName(title, FolderName(folder));
    AppendText(title, Cp1251(" — квесты и записи на "));
    title += LocalDate(when);

    out += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ru\">\n"
           "<head>\n<meta charset=\"utf-8\"/>\n<title>";
    out += title;
    out += "</title>\n";
    // Goes in unescaped: between its own tags the style sheet has no "<" or "&" for an XHTML
    // parser to trip over.
    out += kStyle;
    out += "</head>\n<body>\n<h1 class=\"title\">";
    out += title;
    out += "</h1>\n<p class=\"where\">";
    AppendText(out, Cp1251("Папка игры: "));
    AppendFileName(out, folder);
    out += "</p>\n";
}

// The anchor is written as it is and must be one of the ids used in the body; only the link's text
// is escaped.
void AppendLink(std::string& out, std::string_view anchor, std::string_view cp1251) {
    out += "<a href=\"#";
    out += anchor;
    out += "\">";
    AppendText(out, cp1251);
    out += "</a>";
}

void AppendQuestLinks(std::string& out, const std::vector<const GQuestRec*>& quests) {
    // A group without quests gets no list at all rather than an empty one. Otherwise the list is
    // nested in the caller's still open list item.
    if (quests.empty()) {
        return;
    }
    out += "\n<ul>\n";
    for (const GQuestRec* quest : quests) {
        out += "<li>";
        AppendLink(out, Anchor(*quest), quest->Text);
        if (quest->Done) {
            out += " ";
            AppendElement(out, "span", "mark", Cp1251("(выполнен)"));
        }
        out += "</li>\n";
    }
    out += "</ul>\n";
}

// Lists the sections in the order BookAsHtml writes them. A section added, dropped or made
// conditional in one place needs the same change in the other, or a link leads nowhere.
void AppendContents(std::string& out, const Sections& sections) {
    out += "<div class=\"contents\">\n";
    AppendElement(out, "h2", "part", Cp1251("Содержание"));
    out += "<ul>\n";
    for (const GQuestRec* group : sections.groups) {
        out += "<li>";
        AppendLink(out, Anchor(*group), group->Text);
        AppendQuestLinks(out, sections.QuestsOf(*group));
        out += "</li>\n";
    }
    if (!sections.ungrouped.empty()) {
        out += "<li>";
        AppendLink(out, kUngroupedAnchor, Cp1251("Квесты без группы"));
        AppendQuestLinks(out, sections.ungrouped);
        out += "</li>\n";
    }
    // Unconditional, since BookAsHtml writes this section even when there are no loose entries.
    out += "<li>";
    AppendLink(out, kFreeAnchor, Cp1251("Нераспределенные записи"));
    out += "</li>\n</ul>\n</div>\n";
}

void AppendQuests(std::string& out, const Sections& sections,
                  const std::vector<const GQuestRec*>& quests) {
    for (const GQuestRec* quest : quests) {
        out += quest->Done ? "<div class=\"quest done\" id=\"" : "<div class=\"quest\" id=\"";
        out += Anchor(*quest);
        // The lead box opens here and is closed after the first entry, or after the loop if there
        // is none. With three entries it holds the heading, the comment and entry one, and entries
        // two and three follow it inside the quest's box.
        out += "\">\n<div class=\"lead\">\n<h4>";
        AppendElement(out, "span", "name", quest->Text);
        if (quest->Done) {
            AppendElement(out, "span", "mark", Cp1251("(выполнен)"));
        }
        out += "</h4>\n";
        AppendComment(out, *quest);
        const std::vector<const GQuestRec*>& entries = sections.EntriesOf(*quest);
        bool first = true;
        for (const GQuestRec* entry : entries) {
            AppendEntry(out, *entry);
            if (first) {
                out += "</div>\n";
                first = false;
            }
        }
        // Still true only when the quest has no entries, so the lead box is closed exactly once
        // either way.
        if (first) {
            out += "</div>\n";
        }
        out += "</div>\n";
    }
}

// group is null for the quests without a group, which have a heading but no record to take a
// comment from. name is Windows-1251 and gets escaped; anchor is written as it is.
void AppendGroup(std::string& out, const Sections& sections, std::string_view anchor,
                 std::string_view name, const GQuestRec* group,
                 const std::vector<const GQuestRec*>& quests) {
    out += "<div class=\"group\" id=\"";
    out += anchor;
    out += "\">\n<h3>";
    AppendElement(out, "span", "name", name);
    out += "</h3>\n";
    if (group != nullptr) {
        AppendComment(out, *group);
    }
    AppendQuests(out, sections, quests);
    out += "</div>\n";
}

} // namespace

std::string BookAsHtml(const GQuestLst& book, const std::string& folder, std::time_t when) {
    const Sections sections(book);
    std::string out;
    AppendHead(out, folder, when);
    AppendContents(out, sections);

    AppendElement(out, "h2", "part", Cp1251("Квесты"));
    for (const GQuestRec* group : sections.groups) {
        // The string Anchor returns lives until the end of this statement, so the view AppendGroup
        // takes of it is valid throughout the call.
        AppendGroup(out, sections, Anchor(*group), group->Text, group, sections.QuestsOf(*group));
    }
    // The same condition as in AppendContents, so the link and its target appear together.
    if (!sections.ungrouped.empty()) {
        AppendGroup(out, sections, kUngroupedAnchor, Cp1251("Квесты без группы"), nullptr,
                    sections.ungrouped);
    }
    out += "<h2 class=\"part\" id=\"";
    out += kFreeAnchor;
    out += "\">";
    AppendText(out, Cp1251("Нераспределенные записи"));
    out += "</h2>\n<div class=\"free\">\n";
    for (const GQuestRec* entry : sections.loose) {
        AppendEntry(out, *entry);
    }
    out += "</div>\n</body>\n</html>\n";
    return out;
}

bool ExportBook(const GQuestLst& book, const std::string& path) {
    std::error_code error;
    // If the working folder cannot be read, the error is not reported: the path is empty, the page
    // shows no folder name and the export goes on.
    const std::string folder = std::filesystem::current_path(error).string();
    bool noBackup = false;
    // The whole page is built in memory before ReplaceFile is entered, so a failure while building
    // it happens before any file is touched.
    switch (
        ReplaceFile(path, BookAsHtml(book, folder, std::time(nullptr)), std::string(), noBackup)) {
    case ReplaceResult::Replaced:
        return true;
    case ReplaceResult::CannotCreate:
        MessageDlg(Cp1251("Не могу создать файл для экспорта: ") + Cp1251(path), mtError);
        return false;
    case ReplaceResult::WriteFailed:
        MessageDlg(Cp1251("Ошибка записи файла экспорта: ") + Cp1251(path), mtError);
        return false;
    }
    // Reached only for a result without a case above, which counts as a failure.
    return false;
}
