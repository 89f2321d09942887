#include "platform/ui/text/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

namespace {

// Qt's clipboard needs its application object; without one there is none.
QClipboard* desktopClipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

}  // namespace

std::string clipboardText() {
    QClipboard* clipboard = desktopClipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

void setClipboardText(const std::string& text) {
    if (QClipboard* clipboard = desktopClipboard()) clipboard->setText(QString::fromStdString(text));
}

std::string pastableText(const std::string& text, bool singleLine) {
    QString kept;
    for (QChar c : QString::fromStdString(text)) {
        if ((c.category() == QChar::Other_Control && c != u'\t' && !isLineBreak(c)) || c.unicode() == 0xFFFE ||
            c.unicode() == 0xFFFF)
            continue;
        kept.append(c);
    }
    if (singleLine) {
        qsizetype first = 0, end = kept.size();
        while (first < end && isLineBreak(kept[first])) ++first;
        while (end > first && isLineBreak(kept[end - 1])) --end;
        kept = kept.mid(first, end - first).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        kept.replace(u'\n', u' ').replace(u'\r', u' ');
    }
    return kept.toStdString();
}

}  // namespace ui
