#pragma once

#include <stdexcept>
#include <string>

// The platform's exception class. The message is Windows-1251 text; the application's
// standard exception box shows it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
};

// Raised for an index outside a list: "List index out of bounds (<index>)".
class EListError : public Exception {
public:
    explicit EListError(int index);
};

// Throws EListError unless 0 <= index < count.
void CheckListIndex(int index, int count);

// Raised when a file cannot be opened for reading: "Cannot open file <name>".
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& fileName);
};
