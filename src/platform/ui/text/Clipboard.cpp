#include "platform/ui/text/Clipboard.h"

#include "platform/foundation/Utf8.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

namespace ui {

namespace {

// Qt's clipboard needs its application object; without one there is none.
QClipboard* desktopClipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

uint64_t converted = 0;

}  // namespace

bool clipboardHasText() {
    QClipboard* clipboard = desktopClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

std::string pastableClipboardText(bool singleLine, size_t limit) {
    QClipboard* clipboard = desktopClipboard();
    if (!clipboard) return {};
    const QString text = clipboard->text();
    // A first part of the text, longer each time, until what can be pasted
    // of it passes the limit: each UTF-16 unit makes a byte at least.
    const qsizetype whole = text.size();
    for (qsizetype units = qsizetype(std::min<size_t>(limit, size_t(whole))) + 1;; units *= 2) {
        qsizetype taken = std::min(units, whole);
        // A pair of surrogates stays whole.
        if (taken < whole && text.at(taken - 1).isHighSurrogate()) --taken;
        const QByteArray utf8 = QStringView(text).left(taken).toUtf8();
        converted += uint64_t(utf8.size());
        std::string pastable = pastableText(std::string_view(utf8.constData(), size_t(utf8.size())), singleLine);
        if (taken == whole || pastable.size() > limit) return pastable;
    }
}

uint64_t clipboardBytesConverted() { return converted; }

void setClipboardText(const std::string& text) {
    if (QClipboard* clipboard = desktopClipboard()) clipboard->setText(QString::fromStdString(text));
}

std::string pastableText(std::string_view text, bool singleLine) {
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
