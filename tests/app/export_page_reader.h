#pragma once

// The exported page read back as XML, as the structure it shows, one line an element:
// containers by their class and anchor ("quest done #q5"), texts by their class and text
// ("name Квест"), links by their target and text ("link #q5 Квест"), the document's title
// as "head-title ...". Elements without a class are passed through.

#include <QXmlStreamReader>

#include <set>
#include <string>
#include <vector>

inline std::vector<std::string> ReadPage(const std::string& bytes, std::string* error) {
    static const std::set<std::string> containers = {"contents", "group", "quest", "quest done",
                                                     "lead",     "entry", "free"};
    std::vector<std::string> lines;
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const std::string tag = xml.name().toString().toStdString();
        const std::string cls = xml.attributes().value("class").toString().toStdString();
        const std::string id = xml.attributes().value("id").toString().toStdString();
        if (tag == "title") {
            lines.push_back("head-title " + xml.readElementText().toStdString());
        } else if (tag == "a") {
            const std::string href = xml.attributes().value("href").toString().toStdString();
            lines.push_back("link " + href + " " + xml.readElementText().toStdString());
        } else if (!cls.empty()) {
            std::string line = id.empty() ? cls : cls + " #" + id;
            if (!containers.contains(cls)) {
                line += " " + xml.readElementText().toStdString();
            }
            lines.push_back(line);
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString().toStdString();
    }
    return lines;
}
