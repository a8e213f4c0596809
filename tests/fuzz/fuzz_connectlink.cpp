// Any link an agent might open, and any folder name a link's path might lead through: parse()
// gives a request only for a connect link naming a command-line tool, that request survives
// being written as a link again, and a path with a control, format or separator character
// is never accepted, even when a real executable of the right name lies there.
#include "FuzzCheck.h"
#include "core/connect/ConnectLink.h"
#include "core/tools/ToolSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Whether a code point of the kinds that must keep a path out is there. The texts come from
// UTF-8, so they hold no broken pair.
bool hasHidden(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint c) {
        const QChar::Category kind = QChar::category(char32_t(c));
        return kind == QChar::Other_Control || kind == QChar::Other_Format ||
               kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph;
    });
}

// QUrl decodes a noncharacter (U+FDD0 to U+FDEF, U+xFFFE, U+xFFFF) from a link as U+FFFD: the
// path then differs, but what is shown for confirmation is still what would run.
bool hasNoncharacter(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint c) {
        return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    });
}

QString linkFor(const ConnectLink::Request& request, const QString& scheme)
{
    QString link = scheme + QStringLiteral("://connect?provider=") + rawValue(request.provider);
    if (request.path)
        link +=
            QStringLiteral("&path=") + QString::fromLatin1(QUrl::toPercentEncoding(*request.path));
    return link;
}

void checkLink(const QString& link)
{
    const std::optional<ConnectLink::Request> request = ConnectLink::parse(link);
    if (!request)
        return;
    check(link.startsWith(u"ramong:") || link.startsWith(u"ruk:"));
    check(isCli(request->provider));
    check(!request->path || !request->path->isEmpty());
    const auto again = ConnectLink::parse(linkFor(*request, QStringLiteral("ramong")));
    check(again && again->provider == request->provider);
    check(again == request || (request->path && hasNoncharacter(*request->path)));
    if (request->path && hasHidden(*request->path))
        check(!accepts(request->provider, *request->path));
}

// A real executable named after the tool inside the given folders, which accepts() must take
// exactly when nothing hidden is in its path; the same path must come through a link intact.
void checkPlantedTool(const QString& folders, Provider provider)
{
    static QTemporaryDir root;
    const QStringList parts = folders.split(u'/');
    for (const QString& part : parts) {
        // Only folders below the root: no climbing out, no empty name (it would be "//").
        if (part.isEmpty() || part == u"." || part == u".." || part.contains(QChar(0)) ||
            QFile::encodeName(part).size() > 200)
            return;
    }
    if (parts.size() > 8)
        return;
    const QString dir = root.path() + u'/' + folders;
    const QString path = dir + u'/' + rawValue(provider);
    if (!QDir().mkpath(dir))
        return;
    QFile tool(path);
    if (tool.open(QIODevice::WriteOnly)) {
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (QFileInfo(path).isExecutable())
            check(accepts(provider, path) == !hasHidden(path));
        check(!hasHidden(path) || !accepts(provider, path));
        const auto request = ConnectLink::parse(linkFor({provider, path}, QStringLiteral("ruk")));
        check(request && request->provider == provider);
        check(request->path == path || hasNoncharacter(path));
    }
    QFile::remove(path);
    QDir(root.path() + u'/' + parts.first()).removeRecursively();
}

} // namespace

// The first byte picks what the rest is: its low bit set, folder names (UTF-8) for a planted
// tool of the provider its next bits name; otherwise a link, read as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        const QList<Provider> tools = cliCases();
        checkPlantedTool(text, tools.at((data[0] >> 1) % tools.size()));
    } else {
        checkLink(text);
    }
    return 0;
}
