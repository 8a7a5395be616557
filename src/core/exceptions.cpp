#include "core/exceptions.h"

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

EFOpenError::EFOpenError(const std::string& fileName) : Exception("Cannot open file " + fileName) {}
