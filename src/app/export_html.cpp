#include "app/export_html.h"

#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A Windows-1251 text as UTF-8 markup text. Control characters, which neither XML nor HTML
// allows in a page, become the replacement character.
void AppendText(std::string& out, std::string_view cp1251) {
    for (const char ch : cp1251) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
                AppendUtf8(out, U'\uFFFD');
            } else {
                AppendUtf8(out, Cp1251ToUnicode(byte));
            }
        }
    }
}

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

void AppendNote(std::string& out, const GQuestRec& rec) {
    if (!rec.Note.empty()) {
        AppendElement(out, "p", "note", rec.Note);
    }
}

void AppendEntry(std::string& out, const GQuestRec& entry) {
    out += "<div class=\"entry\">\n";
    if (!entry.Date.empty()) {
        AppendElement(out, "p", "date", entry.Date);
    }
    AppendElement(out, "p", "text", entry.Text);
    AppendNote(out, entry);
    out += "</div>\n";
}

constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" lang="ru">
<head>
<meta charset="utf-8"/>
<title>Tolvane</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 2em; }
h1 { font-size: 150%; border-bottom: 1px solid #888; }
h2 { font-size: 125%; margin-bottom: 0.2em; }
h3 { font-size: 110%; margin-bottom: 0.2em; }
.quest { margin-left: 1.5em; }
.quest.done .name { color: #555; }
.mark { font-size: 85%; color: #070; }
.entry { margin: 0.4em 0 0.4em 1.5em; page-break-inside: avoid; }
.date { font-weight: bold; margin: 0; }
.text, .note { margin: 0.1em 0; white-space: pre-wrap; }
.note { font-style: italic; color: #444; }
@media print { body { margin: 0; } }
</style>
</head>
<body>
)";

} // namespace

std::string BookAsHtml(const GQuestLst& book) {
    std::vector<const GQuestRec*> groups;
    std::vector<const GQuestRec*> loose; // free entries, and filed ones whose quest is gone
    std::unordered_map<std::uint32_t, std::vector<const GQuestRec*>> questsOf;
    std::unordered_map<std::uint32_t, std::vector<const GQuestRec*>> entriesOf;
    std::unordered_set<std::uint32_t> groupIds;
    std::unordered_set<std::uint32_t> questIds;
    std::vector<const GQuestRec*> entries;
    std::vector<const GQuestRec*> quests;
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
    std::vector<const GQuestRec*> questsWithoutGroup;
    for (const GQuestRec* quest : quests) {
        if (groupIds.contains(quest->OwnerId)) {
            questsOf[quest->OwnerId].push_back(quest);
        } else {
            questsWithoutGroup.push_back(quest);
        }
    }
    for (const GQuestRec* entry : entries) {
        if (entry->Kind == qkFiledEntry && questIds.contains(entry->OwnerId)) {
            entriesOf[entry->OwnerId].push_back(entry);
        } else {
            loose.push_back(entry);
        }
    }

    std::string out(kHead);
    const auto appendQuests = [&out, &entriesOf](const std::vector<const GQuestRec*>& list) {
        for (const GQuestRec* quest : list) {
            out += quest->Done ? "<div class=\"quest done\">\n" : "<div class=\"quest\">\n";
            out += "<h3>";
            AppendElement(out, "span", "name", quest->Text);
            if (quest->Done) {
                AppendElement(out, "span", "mark", Cp1251("(выполнен)"));
            }
            out += "</h3>\n";
            AppendNote(out, *quest);
            for (const GQuestRec* entry : entriesOf[quest->Id]) {
                AppendEntry(out, *entry);
            }
            out += "</div>\n";
        }
    };
    AppendElement(out, "h1", "part", Cp1251("Квесты"));
    for (const GQuestRec* group : groups) {
        out += "<div class=\"group\">\n<h2>";
        AppendElement(out, "span", "name", group->Text);
        out += "</h2>\n";
        AppendNote(out, *group);
        appendQuests(questsOf[group->Id]);
        out += "</div>\n";
    }
    if (!questsWithoutGroup.empty()) {
        out += "<div class=\"group\">\n<h2>";
        AppendElement(out, "span", "name", Cp1251("Квесты без группы"));
        out += "</h2>\n";
        appendQuests(questsWithoutGroup);
        out += "</div>\n";
    }
    AppendElement(out, "h1", "part", Cp1251("Нераспределенные записи"));
    out += "<div class=\"free\">\n";
    for (const GQuestRec* entry : loose) {
        AppendEntry(out, *entry);
    }
    out += "</div>\n</body>\n</html>\n";
    return out;
}

bool ExportBook(const GQuestLst& book, const std::string& path) {
    bool noBackup = false;
    switch (ReplaceFile(path, BookAsHtml(book), std::string(), noBackup)) {
    case ReplaceResult::Replaced:
        return true;
    case ReplaceResult::CannotCreate:
        MessageDlg(Cp1251("Не могу создать файл для экспорта: ") + Cp1251(path), mtError);
        return false;
    case ReplaceResult::WriteFailed:
        MessageDlg(Cp1251("Ошибка записи файла экспорта: ") + Cp1251(path), mtError);
        return false;
    }
    return false;
}
