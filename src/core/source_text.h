// The bytes of one source file as the run holds them for both passes:
// either text read into memory or a mapping of the file made by the host's
// file layer. The addresses of lines inside it serve the passes as keys, so
// the bytes never move while the run lasts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace velk {

// A file mapped into memory whole. The byte after its last one reads as 0
// (as a std::string's does), so that a scan for the end of a run of blanks
// stops there.
class FileMapping {
public:
    virtual ~FileMapping() = default;
    virtual const char* data() const = 0;
    virtual size_t size() const = 0;
    // True when the file is no longer what was mapped: shrunk under the
    // mapping, or written in place.
    virtual bool Changed() const = 0;
};

class SourceText {
public:
    explicit SourceText(std::string text) : text_(std::move(text)), data_(text_.data()), size_(text_.size()) {}
    explicit SourceText(std::unique_ptr<const FileMapping> mapping)
        : mapping_(std::move(mapping)), data_(mapping_->data()), size_(mapping_->size()) {}
    // data_ points into this object's own string.
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;

    const char* data() const { return data_; }
    size_t size() const { return size_; }
    // Whether the file changed after it was taken, which would let the two
    // passes see different text; text read into memory never does.
    bool Changed() const { return mapping_ && mapping_->Changed(); }

private:
    std::string text_;
    std::unique_ptr<const FileMapping> mapping_;
    const char* data_;
    size_t size_;
};

}  // namespace velk
