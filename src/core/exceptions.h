#pragma once

#include <stdexcept>
#include <string>

// The platform's exception class. The message is Windows-1251 text; the application's
// standard exception box shows it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
};

// Raised when a file cannot be opened for reading: "Cannot open file <name>".
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& fileName);
};
