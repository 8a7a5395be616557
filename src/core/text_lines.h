#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A text file as a list of lines, cut the way Windows programs' string lists cut it:
// CR, LF and CR LF each end a line (LF CR is two ends), the last bytes form a line even
// without a line end, a final line end adds no empty line, and the first NUL ends the text.
//
// The lines are views into the one buffer that holds the file, so a file costs its own
// size plus four bytes a line.
class TStringList {
public:
    // The largest file LoadFromFile takes: far above any journal, well inside the list's
    // 32-bit line ends and the memory of any machine that runs the program.
    static constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;

    // Reads the whole file. Throws EFOpenError when it cannot be opened or read, is no regular
    // file (a FIFO or a device is never waited on), is larger than kMaxFileSize, and when its
    // size or modification time changed while it was being read.
    void LoadFromFile(const std::string& fileName);

    // Cuts bytes into lines, replacing what the list held.
    void SetText(std::string bytes);

    std::size_t Count() const { return ends_.size(); }

    // Line i, 0 <= i < Count(), without its line end. Valid until the list changes.
    std::string_view operator[](std::size_t i) const;

    void Clear();

private:
    // Takes the first size bytes of text as the list's text and cuts them into lines.
    void Split(std::unique_ptr<char[]> text, std::size_t size);

    // Not a std::string: a file is read straight into a buffer that nothing fills first.
    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> ends_; // where each line's bytes end, before its line end
};

// Reads a text file a piece at a time and hands each line, cut by TStringList's rules, to
// onLine as soon as it is cut; the view is valid during the call only. Memory for a piece is
// taken once and reused, so a large file costs neither fresh pages nor a pass over memory
// that the cache no longer holds. Throws EFOpenError on every failure LoadFromFile throws on,
// but only once the lines are handed over, when the whole file has been read: a caller
// keeps what it does with them undoable until the call returns. pieceSize is for tests.
inline constexpr std::size_t kLinePieceSize = std::size_t{1} << 20;
void ReadLines(const std::string& fileName, const std::function<void(std::string_view)>& onLine,
               std::size_t pieceSize = kLinePieceSize);

// For tests: called once the file's bytes are read, before the file is checked for change.
void SetTextFileReadHook(std::function<void()> hook);
