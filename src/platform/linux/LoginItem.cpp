#include "platform/linux/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString fileName = u"ramong.desktop"_s;

// One argument of an Exec line: quoted whenever it holds anything but plain characters,
// with the characters that stay special inside quotes escaped.
QString execArgument(const QString& argument)
{
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    bool plain = !argument.isEmpty();
    for (const QChar c : argument)
        plain = plain && !reserved.contains(c);
    QString quoted = argument;
    quoted.replace(u'%', u"%%"_s);
    if (plain)
        return quoted;
    QString escaped;
    for (const QChar c : quoted) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

// The value as a desktop-entry string: its own backslashes are escaped once more.
QString entryString(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'\\', u"\\\\"_s);
    return escaped;
}

QByteArray entry(const QString& name)
{
    const QString exec = entryString(execArgument(QCoreApplication::applicationFilePath()));
    return (u"[Desktop Entry]\n"
            "Type=Application\n"
            "Name="_s +
            entryString(name) +
            u"\n"
            "Exec="_s +
            exec +
            u"\n"
            "Icon=ramong\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n"_s)
        .toUtf8();
}

// Whether the file's main group says Hidden=true, which desktops read as "deleted".
bool hidden(QFile& file)
{
    bool inMain = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('['))
            inMain = line == "[Desktop Entry]";
        else if (inMain && line.startsWith("Hidden")) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && line.left(equals).trimmed() == "Hidden")
                return line.mid(equals + 1).trimmed() == "true";
        }
    }
    return false;
}

} // namespace

LoginItem::LoginItem(QString configHome, QString name)
    : m_name(name.isEmpty() ? QGuiApplication::applicationDisplayName() : std::move(name))
{
    if (configHome.isEmpty())
        configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    m_path = configHome + u"/autostart/"_s + fileName;
}

bool LoginItem::enabled() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !hidden(file);
}

bool LoginItem::setEnabled(bool on)
{
    if (!on)
        return !QFileInfo::exists(m_path) || QFile::remove(m_path);
    const QByteArray text = entry(m_name);
    // A path the desktop could not run back is refused rather than written half-right.
    if (QCoreApplication::applicationFilePath().contains(u'\n'))
        return false;
    if (!QDir().mkpath(QFileInfo(m_path).path()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return file.write(text) == text.size() && file.commit();
}

QString LoginItem::path() const
{
    return m_path;
}
