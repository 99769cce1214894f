#pragma once
// Text cut into lines by the one rule that every reader of the stored text files shares: a line ends at LF,
// and one CR just before that LF belongs to the line end; any other CR stays in the line. A final line break
// adds no empty line, and the empty text has no lines. The file CRC must split exactly as the ini engine
// does, so both use this splitter and nothing else.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// A CR that ends the text, with no LF after it: part of the last line, except for the classifier's template,
// which has always taken it for a line end.
enum class FinalCr { StaysInLine, EndsLine };

// The lines of a text as views into it: for (std::string_view line : Lines(text)). The text must outlive
// them.
class Lines {
public:
    explicit Lines(std::string_view text, FinalCr finalCr = FinalCr::StaysInLine)
        : text_(text), finalCr_(finalCr) {}

    class Iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;

        std::string_view operator*() const { return line_; }
        Iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(std::default_sentinel_t) const { return done_; }

    private:
        friend class Lines;
        Iterator(std::string_view text, FinalCr finalCr) : rest_(text), finalCr_(finalCr) { Advance(); }
        // Inline: the light readers call it for every line of a file.
        void Advance() {
            if (rest_.empty()) {
                done_ = true;
                line_ = {};
                return;
            }
            const std::size_t lf = rest_.find('\n');
            const bool broken = lf != std::string_view::npos;
            std::size_t stop = broken ? lf : rest_.size();
            if ((broken || finalCr_ == FinalCr::EndsLine) && stop > 0 && rest_[stop - 1] == '\r') --stop;
            line_ = rest_.substr(0, stop);
            rest_.remove_prefix(broken ? lf + 1 : rest_.size());
        }

        std::string_view rest_;
        std::string_view line_;
        FinalCr finalCr_;
        bool done_ = false;
    };

    Iterator begin() const { return Iterator(text_, finalCr_); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::string_view text_;
    FinalCr finalCr_;
};

// The same lines, copied.
std::vector<std::string> SplitLines(std::string_view text, FinalCr finalCr = FinalCr::StaysInLine);

}  // namespace quelvin
