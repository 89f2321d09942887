#include "platform/graphics/Font.h"

#include "platform/foundation/Utf8.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextLines.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace graphics {

namespace detail {

namespace {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

thread_local uint64_t measuredInThisThread = 0;

// What one line `shown` bytes long shows of a paragraph: all of it when that
// short, else its start (Clip, TruncateTail), its end (TruncateHead) or both
// (TruncateMiddle), with an ellipsis where the rest was left out but for Clip.
QString shownPart(std::string_view paragraph, size_t shown, LineBreakMode mode) {
    const auto converted = [](const std::string& part) {
        countMeasured(part.size());
        return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
    };
    if (paragraph.size() <= 2 * shown) return converted(std::string(paragraph));
    const QString ellipsis(QChar(0x2026));
    switch (mode) {
        case LineBreakMode::Clip:
            return converted(foundation::utf8Prefix(paragraph, shown));
        case LineBreakMode::TruncateHead:
            return ellipsis + converted(foundation::utf8Suffix(paragraph, shown));
        case LineBreakMode::TruncateMiddle:
            return converted(foundation::utf8Prefix(paragraph, shown)) + ellipsis +
                   converted(foundation::utf8Suffix(paragraph, shown));
        default:
            return converted(foundation::utf8Prefix(paragraph, shown)) + ellipsis;
    }
}

}  // namespace

QPaintDevice* referenceDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        return image;
    }();
    return &device;
}

void requireGuiApplication() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::logic_error("Text needs a QGuiApplication; call graphics::ensureGuiApplication() first.");
    // Loaded from the file itself so the face is the same whatever the
    // machine's font configuration prefers for the name.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(kDejaVuFolder) + QString::fromLatin1(file));
    });
}

QStringList paragraphsOf(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

std::vector<TextLine> layoutText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode,
                                 size_t maxLines) {
    requireGuiApplication();
    QFont qfont = font.qfont();
    QFontMetricsF metrics(qfont, referenceDevice());
    bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap;
    double limit = std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : 1e9;
    std::vector<TextLine> lines;
    if (wraps) {
        TextLines broken(font, limit, mode);
        for (size_t index = 0; index < maxLines; ++index) {
            std::optional<TextLines::Line> line = broken.line(text, index);
            if (!line) break;
            QString part =
                QString::fromUtf8(text.data() + line->start, static_cast<qsizetype>(line->end - line->start));
            countMeasured(line->end - line->start);
            double width = part.isEmpty() ? 0 : std::min(metrics.horizontalAdvance(part), limit);
            lines.push_back({std::move(part), width, line->start});
        }
        return lines;
    }
    const size_t shown = font.bytesShownIn(limit);
    for (size_t start = 0; lines.size() < maxLines;) {
        // The last line's paragraph is looked at only as far as a line shows
        // of its start, where that is all the line shows.
        const bool startOnly = mode == LineBreakMode::Clip || mode == LineBreakMode::TruncateTail;
        const size_t looked =
            startOnly && lines.size() + 1 == maxLines ? std::min(text.size(), start + 2 * shown + 1) : text.size();
        const size_t end = size_t(std::find_if(text.begin() + ptrdiff_t(start), text.begin() + ptrdiff_t(looked),
                                               [](char c) { return c == '\n' || c == '\r'; }) -
                                  text.begin());
        const QString paragraph = shownPart(std::string_view(text).substr(start, end - start), shown, mode);
        double width = paragraph.isEmpty() ? 0 : metrics.horizontalAdvance(paragraph);
        if (paragraph.isEmpty() || width <= limit) {
            lines.push_back({paragraph, width, start});
        } else if (mode == LineBreakMode::Clip) {
            lines.push_back({paragraph, limit, start});
        } else {
            Qt::TextElideMode elide = mode == LineBreakMode::TruncateHead     ? Qt::ElideLeft
                                      : mode == LineBreakMode::TruncateMiddle ? Qt::ElideMiddle
                                                                              : Qt::ElideRight;
            QString shortened = metrics.elidedText(paragraph, elide, limit);
            lines.push_back({shortened, metrics.horizontalAdvance(shortened), start});
        }
        if (end >= text.size()) break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

void countMeasured(size_t bytes) { measuredInThisThread += bytes; }

}  // namespace detail

namespace {

// Unknown faces (the platform's own names) fall back to the default face
// rather than to whatever fontconfig would pick on this machine. Asking the
// font database is slow, and the same few names come again and again.
QString resolvedFamily(const std::string& family) {
    static std::mutex mutex;
    static std::unordered_map<std::string, QString> resolved;
    std::lock_guard lock(mutex);
    auto found = resolved.find(family);
    if (found != resolved.end()) return found->second;
    QString name = QString::fromStdString(family);
    if (name.isEmpty() || !QFontDatabase::hasFamily(name)) name = QString::fromLatin1(kDefaultFontFamily);
    resolved.emplace(family, name);
    return name;
}

}  // namespace

Font::Font(std::string family, double pointSize, bool bold)
    : family_(std::move(family)), pointSize_(pointSize), bold_(bold) {}

QFont Font::qfont() const {
    detail::requireGuiApplication();
    QFont font(resolvedFamily(family_));
    font.setPointSizeF(pointSize_ > 0 ? pointSize_ : 17.0);
    font.setBold(bold_);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double Font::ascender() const { return QFontMetricsF(qfont(), detail::referenceDevice()).ascent(); }

double Font::descender() const { return -QFontMetricsF(qfont(), detail::referenceDevice()).descent(); }

double Font::lineHeight() const {
    QFontMetricsF metrics(qfont(), detail::referenceDevice());
    return metrics.ascent() + metrics.descent();
}

double Font::widthOfText(const std::string& text) const {
    detail::countMeasured(text.size());
    return QFontMetricsF(qfont(), detail::referenceDevice()).horizontalAdvance(QString::fromStdString(text));
}

size_t Font::bytesShownIn(double width) const {
    if (!std::isfinite(width) || width <= 0) return std::numeric_limits<size_t>::max() / 4;
    const double narrowest = (pointSize_ > 0 ? pointSize_ : 17.0) / 10;
    return (static_cast<size_t>(std::ceil(std::min(width, 1e12) / narrowest)) + 1) * 4;
}

uint64_t Font::bytesMeasuredInThisThread() { return detail::measuredInThisThread; }

Size Font::sizeOfText(const std::string& text, double maxWidth, LineBreakMode lineBreakMode, size_t maxLines) const {
    if (text.empty()) return {};
    auto lines = detail::layoutText(text, *this, maxWidth, lineBreakMode, maxLines);
    double width = 0;
    for (const auto& line : lines) width = std::max(width, line.width);
    double height = lineHeight() * static_cast<double>(lines.size());
    return {std::ceil(width - 1e-9), std::ceil(height - 1e-9)};
}

}  // namespace graphics
