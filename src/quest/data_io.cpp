#include "quest/data_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::uint32_t DataReader::FailShortValue() {
    ranOut_ = ranOut_ || (!failed_ && bytesToCome_ >= 4 - (bytes_.size() - pos_));
    failed_ = true;
    return 0;
}

std::string DataReader::ReadTextBlock() {
    const std::uint32_t length = ReadUInt32();
    if (failed_ || length == 0 || bytes_.size() - pos_ < length) {
        ranOut_ =
            ranOut_ || (!failed_ && length != 0 && bytesToCome_ >= length - (bytes_.size() - pos_));
        failed_ = true;
        return {};
    }
    const std::string_view block = bytes_.substr(pos_, length);
    const std::size_t nul = block.find('\0');
    if (nul == std::string_view::npos) {
        failed_ = true;
        return {};
    }
    pos_ += length;
    if (nul != length - 1) {
        ++inexactFields_;
    }
    return std::string(block.substr(0, nul));
}

DataWriter::DataWriter(Output output)
    : output_(std::move(output)), buffer_(std::make_unique_for_overwrite<char[]>(kChunkSize)) {}

bool DataWriter::Finish() {
    if (used_ > 0) {
        HandOver();
    }
    return !failed_;
}

void DataWriter::AppendAcrossChunks(const char* data, std::size_t size) {
    // A field that does not fit is split: every chunk but the last is full.
    while (size > 0) {
        const std::size_t part = std::min(size, kChunkSize - used_);
        std::memcpy(buffer_.get() + used_, data, part);
        used_ += part;
        data += part;
        size -= part;
        if (used_ == kChunkSize) {
            HandOver();
        }
    }
}

void DataWriter::HandOver() {
    if (!failed_) {
        failed_ = !output_(std::string_view(buffer_.get(), used_));
    }
    handed_ += used_;
    used_ = 0;
}
