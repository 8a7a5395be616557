#pragma once

#include <cstddef>
#include <functional>
#include <sys/types.h>

// The read(2) through which the data file and the journal are read and a damaged data file
// copied to its .bad name: one place, so that a test can make a read fail part-way through a
// file, as a failing disk does.
ssize_t ReadFile(int fd, void* data, std::size_t size);

// For tests: the function ReadFile calls.
using ReadFunction = std::function<ssize_t(int fd, void* data, std::size_t size)>;
void SetReadFunction(ReadFunction read);
