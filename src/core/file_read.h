#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The read(2) through which the data file and the journal are read and a damaged data file
// copied to its .bad name: one place, so that a test can make a read fail part-way through a
// file, as a failing disk does.
ssize_t ReadFile(int fd, void* data, std::size_t size);

// ReadFile, tried again for as long as a signal interrupts it: the read every reader of a
// whole file makes.
ssize_t ReadOn(int fd, void* data, std::size_t size);

// For tests: the function ReadFile calls. It may be set while another thread reads: a read
// under way ends with the function it began with.
using ReadFunction = std::function<ssize_t(int fd, void* data, std::size_t size)>;
void SetReadFunction(ReadFunction read);

// Opens the file at path for reading without ever waiting (a FIFO without a writer, a device
// that blocks), links followed, and takes its status into st: the descriptor, or -1 with
// errno set. Whether the file is regular is the caller's to judge from st; what is not is
// read by no caller.
int OpenToRead(const std::string& path, struct stat& st);

// A file descriptor closed on every way out of a scope; -1 holds none.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};
