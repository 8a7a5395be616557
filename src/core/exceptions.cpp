/*
 * Composes each exception's message in its constructor, and checks list indexes.
 */
#include "core/exceptions.h"

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

void CheckListIndex(int index, int count) {
    // With count 0 every index throws, 0 included.
    if (index < 0 || index >= count) {
        throw EListError(index);
    }
}

EFOpenError::EFOpenError(const std::string& fileName) : Exception("Cannot open file " + fileName) {}
