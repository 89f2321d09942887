#include "platform/ui/text/Clipboard.h"

#include "platform/foundation/Utf8.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

namespace {

// Qt's clipboard needs its application object; without one there is none.
QClipboard* desktopClipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

}  // namespace

std::string clipboardText() {
    QClipboard* clipboard = desktopClipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

void setClipboardText(const std::string& text) {
    if (QClipboard* clipboard = desktopClipboard()) clipboard->setText(QString::fromStdString(text));
}

std::string pastableText(const std::string& text, bool singleLine) {
    // One walk of the UTF-8 text: a paste of megabytes costs little more
    // than its copy.
    std::string kept;
    kept.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = foundation::decodeUtf8(text, at, code);
        if (length == 0) {
            foundation::appendUtf8(kept, 0xFFFD);  // as Qt reads a malformed byte
            ++at;
            continue;
        }
        // What a stored text can hold, but DEL and the C1 controls, which nothing types.
        if (foundation::isXmlCharacter(code) && !(code >= 0x7F && code < 0xA0)) kept.append(text, at, length);
        at += length;
    }
    if (singleLine) {
        const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
        size_t first = 0, end = kept.size();
        while (first < end && isBreak(kept[first])) ++first;
        while (end > first && isBreak(kept[end - 1])) --end;
        std::string joined;
        joined.reserve(end - first);
        for (size_t i = first; i < end; ++i) {
            if (kept[i] == '\r' && i + 1 < end && kept[i + 1] == '\n') continue;  // CR LF is one break
            joined += isBreak(kept[i]) ? ' ' : kept[i];
        }
        kept = std::move(joined);
    }
    return kept;
}

}  // namespace ui
