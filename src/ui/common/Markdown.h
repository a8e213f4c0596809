#pragma once

#include <QColor>
#include <QString>
#include <QUrl>

// Guides come from an outside program, so they are rendered by a strict reading of Markdown:
// only emphasis, strong, strikethrough, inline code and links are styled; headings, lists,
// quotes, fences and raw HTML stay visible exactly as typed, and so do line breaks and runs
// of blanks.
namespace Markdown {

// Rich text for a QLabel or QTextDocument. Every character of the guide arrives as text; the
// only markup is ours, and the only links are http and https ones. Links take `link` when it
// is valid (Qt's reader would colour them from the application's palette at reading time).
QString toHtml(const QString& text, const QColor& link = {});

// Whether a link of a guide may be opened: http and https with a host, nothing else.
bool isOpenable(const QUrl& url);

} // namespace Markdown
