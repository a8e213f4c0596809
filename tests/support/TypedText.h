#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>

// Types text into the focused window with xdotool, as a person would. xdotool types a
// character missing from the keyboard map by binding it to a spare key for that one press and
// unbinding it again; an app that reads the changed map late (a busy machine) then takes the
// press for the old key and loses the character. So every such character is bound to a spare
// key of its own first, and the typing itself never changes the map.
namespace TypedText {

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Binds each character of `text` that the map lacks to a free key code; true when it changed
// the map.
inline bool bindMissingCharacters(const QString& text)
{
    QSet<QString> bound;
    QList<int> free;
    static const QRegularExpression line(QStringLiteral("^keycode\\s+(\\d+)\\s*=\\s*(.*)$"));
    for (const QString& entry :
         run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(entry);
        if (!m.hasMatch())
            continue;
        const QStringList names = m.captured(2).split(u' ', Qt::SkipEmptyParts);
        if (names.isEmpty())
            free.append(m.captured(1).toInt());
        for (const QString& name : names)
            bound.insert(name);
    }
    QStringList expressions;
    QSet<QString> asked;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80)
            continue;
        const QString name = QStringLiteral("U%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
        if (bound.contains(name) || asked.contains(name) || free.isEmpty())
            continue;
        asked.insert(name);
        expressions << QStringLiteral("-e")
                    << QStringLiteral("keycode %1 = %2 %2").arg(free.takeLast()).arg(name);
    }
    if (expressions.isEmpty())
        return false;
    run(QStringLiteral("xmodmap"), expressions);
    return true;
}

inline void type(const QString& text, int delayMs = 40)
{
    // Give every client the new map before the first press reaches one.
    if (bindMissingCharacters(text))
        QTest::qWait(300);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text});
}

} // namespace TypedText
