// The line splitter on any bytes: no line holds a CR or LF, and the lines with their line
// ends give back the text before its first NUL. A line end is CR LF, CR or LF; only the last
// line may lack one, and then it is not empty.

#include "book_checks.h"

#include "core/text_lines.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\0'));

    TStringList lines;
    lines.SetText(bytes);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines[i];
        fuzz::Require(line.find_first_of("\r\n") == std::string_view::npos,
                      "a line holds a line end");
        fuzz::Require(text.substr(pos, line.size()) == line, "a line is not the text's bytes");
        pos += line.size();
        if (pos == text.size()) {
            fuzz::Require(i + 1 == lines.Count(), "lines after the end of the text");
            fuzz::Require(!line.empty(), "an empty last line without a line end");
            break;
        }
        fuzz::Require(text[pos] == '\r' || text[pos] == '\n', "a line ends without a line end");
        pos += text.substr(pos, 2) == "\r\n" ? 2u : 1u;
    }
    fuzz::Require(pos == text.size(), "the lines do not reach the end of the text");
    return 0;
}
