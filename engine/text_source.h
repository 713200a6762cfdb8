// Character sources the description reader reads from: an open file, or text held in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace corvane {

class TextSource {
  public:
    virtual ~TextSource() = default;
    // The next byte as 0 … 255, or -1 at the end of the input.
    virtual int Get() = 0;
};

class FileTextSource final : public TextSource {
  public:
    explicit FileTextSource(std::FILE* stream) : stream_(stream) {}
    int Get() override { return std::getc(stream_); }

  private:
    std::FILE* stream_;
};

class StringTextSource final : public TextSource {
  public:
    explicit StringTextSource(std::string_view text) : text_(text) {}
    int Get() override {
        return next_ < text_.size() ? static_cast<unsigned char>(text_[next_++]) : -1;
    }

  private:
    std::string_view text_;
    std::size_t next_ = 0;
};

}  // namespace corvane
