#include "platform/graphics/TextLines.h"

#include "platform/foundation/Strings.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/TextLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <string_view>
#include <unordered_map>

namespace graphics {

namespace {

// Lines of a long paragraph found in one go, so that asking for an early
// line does not break the whole paragraph.
constexpr size_t kLongBatchBytes = 16 << 10;
// Lines found again before a change in a long paragraph: a line's end
// depends on the word after it, which the change may have shortened.
constexpr size_t kLinesBeforeChange = 3;

thread_local uint64_t brokenInThisThread = 0;

bool isParagraphBreak(char c) { return c == '\n' || c == '\r'; }

// One code point of UTF-8 at `at`; a byte that starts no valid one counts as
// one character of its own.
char32_t decode(const std::string& text, size_t at, size_t& length) {
    uint32_t code = 0;
    length = foundation::decodeUtf8(text, at, code);
    if (length > 0) return code;
    length = 1;
    return 0xFFFD;
}

// A space that a line may break after (a no-break space is none).
bool isBreakingSpace(char32_t c) {
    if (c == ' ' || c == '\t') return true;
    if (c < 0x80 || c == 0xA0 || c == 0x2007 || c == 0x202F) return false;
    return QChar::isSpace(c);
}

// A code point drawn with the one before it: combining marks, joiners,
// variation selectors, emoji modifiers and tags.
bool joinsPrevious(char32_t c) {
    if (c < 0x300) return false;
    if (c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)) return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// The advances of one face's characters, measured once each. Per thread,
// as Qt's font objects are.
class Advances {
public:
    explicit Advances(const Font& font) : metrics_(font.qfont(), detail::referenceDevice()) { ascii_.fill(-1); }

    double of(char32_t c) {
        if (c < 0x80) {
            float& known = ascii_[c];
            if (known < 0) known = static_cast<float>(metrics_.horizontalAdvance(QChar(static_cast<char16_t>(c))));
            return known;
        }
        auto [found, fresh] = others_.try_emplace(c, 0.0f);
        if (fresh) found->second = static_cast<float>(measure(QString::fromUcs4(&c, 1)));
        return found->second;
    }
    // A character drawn of several code points, as the text spells it.
    double ofCluster(const std::string& text, size_t at, size_t length) {
        const std::string_view cluster(text.data() + at, length);
        if (auto known = clusters_.find(cluster); known != clusters_.end()) return known->second;
        const auto width = static_cast<float>(measure(QString::fromUtf8(cluster.data(), qsizetype(length))));
        clusters_.emplace(cluster, width);
        return width;
    }

private:
    double measure(const QString& text) const { return metrics_.horizontalAdvance(text); }

    QFontMetricsF metrics_;
    std::array<float, 0x80> ascii_;
    std::unordered_map<char32_t, float> others_;
    std::unordered_map<std::string, float, foundation::StringHash, std::equal_to<>> clusters_;
};

Advances& advancesOf(const Font& font) {
    thread_local std::map<std::tuple<std::string, double, bool>, std::unique_ptr<Advances>> faces;
    auto& advances = faces[{font.family(), font.pointSize(), font.bold()}];
    if (!advances) advances = std::make_unique<Advances>(font);
    return *advances;
}

// The character that starts at `at` (a code point and those drawn with it):
// its width, and where the next starts.
double characterAt(const std::string& text, size_t at, size_t end, Advances& advances, size_t& next) {
    size_t length = 0;
    const char32_t first = decode(text, at, length);
    next = at + length;
    // A flag is a pair of regional indicators.
    bool flagOpen = isRegionalIndicator(first);
    char32_t previous = first;
    bool joined = false;
    while (next < end) {
        const char32_t c = decode(text, next, length);
        const bool joins = joinsPrevious(c) || (previous == 0x200D && c >= 0x80 && !isBreakingSpace(c)) ||
                           (flagOpen && isRegionalIndicator(c));
        if (!joins) break;
        flagOpen = false;
        previous = c;
        next += length;
        joined = true;
    }
    return joined ? advances.ofCluster(text, at, next - at) : advances.of(first);
}

// Whether a paragraph starts at the offset.
bool startsParagraph(const std::string& text, size_t offset) {
    return offset == 0 || isParagraphBreak(text[offset - 1]);
}

// The first paragraph break at or after `from`, looked for up to `limit`
// bytes; npos when there is none so near.
size_t breakWithin(const std::string& text, size_t from, size_t limit) {
    const size_t stop = std::min(text.size(), from + limit);
    for (size_t i = from; i < stop; ++i)
        if (isParagraphBreak(text[i])) return i;
    return stop == text.size() ? text.size() : std::string::npos;
}

// Past a paragraph break at `at` (CR LF is one).
size_t afterBreak(const std::string& text, size_t at) {
    return at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
}

}  // namespace

TextLines::TextLines(Font font, double width, LineBreakMode mode)
    : font_(std::move(font)),
      width_(std::isfinite(width) && width > 0 ? width : 1e9),
      mode_(mode == LineBreakMode::CharWrap ? mode : mode == LineBreakMode::WordWrap ? mode : LineBreakMode::Clip) {}

void TextLines::countBroken(size_t bytes) {
    bytesBroken_ += bytes;
    brokenInThisThread += bytes;
    detail::countMeasured(bytes);
}

void TextLines::replaced(const std::string& text, size_t location, size_t removed, size_t inserted) {
    complete_ = false;
    // A text that grew past the shaped size, or shrank below it, is broken anew.
    const bool wasShaped = text.size() - inserted + removed <= kShapedTextBytes;
    if (starts_.empty() || wasShaped != (text.size() <= kShapedTextBytes)) {
        starts_.clear();
        frontier_ = 0;
        return;
    }
    const size_t holding = size_t(std::upper_bound(starts_.begin(), starts_.end(), location) - starts_.begin()) - 1;
    size_t cut = starts_[holding - std::min(holding, kLinesBeforeChange)];
    // A short paragraph is laid out whole again, and so is one that was short
    // before the change; their starts lie close before it.
    location = std::min(location, text.size());
    const size_t lookBack = std::min(location, kShapedParagraphBytes + 1);
    for (size_t i = location; i > location - lookBack; --i) {
        if (isParagraphBreak(text[i - 1])) {
            cut = std::min(cut, i);
            break;
        }
        if (i - 1 == 0) cut = 0;
    }
    starts_.erase(std::lower_bound(starts_.begin(), starts_.end(), cut), starts_.end());
    frontier_ = cut;
}

bool TextLines::breakMore(const std::string& text) {
    if (complete_) return false;
    const size_t start = frontier_;
    if (start >= text.size()) {
        // An empty text, or one that ends with a break, ends with an empty line.
        if (startsParagraph(text, text.size())) starts_.push_back(text.size());
        frontier_ = text.size();
        complete_ = true;
        return false;
    }
    if (startsParagraph(text, start)) {
        const size_t end = breakWithin(text, start, kShapedParagraphBytes + 1);
        const bool shaped = end != std::string::npos && end - start <= kShapedParagraphBytes &&
                            text.size() <= kShapedTextBytes;
        if (end != std::string::npos && (mode_ == LineBreakMode::Clip || shaped)) {
            if (mode_ == LineBreakMode::Clip || end == start) {
                starts_.push_back(start);
            } else {
                breakShapedParagraph(text, start, end);
                bytesShaped_ += end - start;
            }
            countBroken(end - start);
            frontier_ = end == text.size() ? end : afterBreak(text, end);
            complete_ = end == text.size();
            return !complete_;
        }
    }
    if (mode_ == LineBreakMode::Clip) {
        // A whole paragraph, however long, is one line.
        const size_t end = breakWithin(text, start, text.size());
        starts_.push_back(start);
        countBroken(end - start);
        frontier_ = end == text.size() ? end : afterBreak(text, end);
        complete_ = end == text.size();
        return !complete_;
    }
    // A long paragraph, a batch of lines at a time.
    size_t at = start;
    while (at - start < kLongBatchBytes) {
        starts_.push_back(at);
        const size_t end = endOfLongLine(text, at);
        countBroken(end - at);
        if (end == text.size()) {
            frontier_ = end;
            complete_ = true;
            return false;
        }
        if (isParagraphBreak(text[end])) {
            frontier_ = afterBreak(text, end);
            return true;
        }
        at = end;
    }
    frontier_ = at;
    return true;
}

void TextLines::breakShapedParagraph(const std::string& text, size_t start, size_t end) {
    const QString paragraph = QString::fromUtf8(text.data() + start, static_cast<qsizetype>(end - start));
    QTextLayout layout(paragraph, font_.qfont(), detail::referenceDevice());
    QTextOption option;
    // Word wrap still breaks a word that is wider than the whole line.
    option.setWrapMode(mode_ == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Qt counts UTF-16 units; the lines' starts are bytes.
    qsizetype units = 0;
    size_t bytes = start;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width_);
        const qsizetype lineStart = line.textStart();
        bytes += static_cast<size_t>(QStringView(paragraph).mid(units, lineStart - units).toUtf8().size());
        units = lineStart;
        starts_.push_back(std::min(bytes, end));
    }
    layout.endLayout();
}

size_t TextLines::endOfLongLine(const std::string& text, size_t start) {
    Advances& advances = advancesOf(font_);
    const size_t size = text.size();
    const bool anywhere = mode_ == LineBreakMode::CharWrap;
    double x = 0;
    size_t at = start;
    while (at < size && !isParagraphBreak(text[at])) {
        // A word (one character where lines break anywhere), then the spaces after it.
        const size_t word = at;
        double wordWidth = 0;
        while (at < size && !isParagraphBreak(text[at])) {
            size_t length = 0;
            if (isBreakingSpace(decode(text, at, length))) break;
            size_t next = 0;
            const double width = characterAt(text, at, size, advances, next);
            if (x + wordWidth + width > width_) {
                // Too wide: the line ends before the word, or, when the word
                // is all it holds, in it (one character at least).
                if (word > start) return word;
                if (at > start) return at;
            }
            wordWidth += width;
            at = next;
            if (anywhere) break;
        }
        x += wordWidth;
        for (size_t length = 0; at < size && isBreakingSpace(decode(text, at, length)); at += length)
            x += advances.of(decode(text, at, length));
    }
    return at;
}

size_t TextLines::lineHolding(const std::string& text, size_t offset) {
    while (!complete_ && frontier_ <= offset && breakMore(text)) {
    }
    auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return after == starts_.begin() ? 0 : size_t(after - starts_.begin()) - 1;
}

std::optional<TextLines::Line> TextLines::line(const std::string& text, size_t index) {
    while (index >= starts_.size() && breakMore(text)) {
    }
    if (index >= starts_.size()) return std::nullopt;
    Line line;
    line.start = starts_[index];
    line.next = index + 1 < starts_.size() ? starts_[index + 1] : complete_ ? text.size() : frontier_;
    size_t end = line.next;
    if (end > line.start && isParagraphBreak(text[end - 1])) {
        --end;
        if (text[end] == '\n' && end > line.start && text[end - 1] == '\r') --end;
    }
    // Spaces at a line's end are not drawn and do not count.
    while (end > line.start) {
        size_t from = end - 1;
        while (from > line.start && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
        size_t length = 0;
        if (!QChar::isSpace(decode(text, from, length))) break;
        end = from;
    }
    line.end = end;
    return line;
}

uint64_t TextLines::bytesBrokenInThisThread() { return brokenInThisThread; }

size_t TextLines::count(const std::string& text) {
    while (breakMore(text)) {
    }
    return starts_.size();
}

}  // namespace graphics
