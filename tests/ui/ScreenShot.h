#pragma once

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

// Renders views to PNG for people to look at: only when RUK_SCREENSHOT_DIR names a folder
// (scripts/screenshots.sh sets it and runs the tests under Xvfb with the real fonts).
namespace ScreenShot {

inline QString folder()
{
    return qEnvironmentVariable("RUK_SCREENSHOT_DIR");
}

inline bool wanted()
{
    return !folder().isEmpty();
}

inline QPalette light()
{
    return QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
}

inline QPalette dark()
{
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2E), base(0x1E, 0x1E, 0x20), text(0xEC, 0xEC, 0xEE);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3D));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x0A, 0x84, 0xFF));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7A, 0x7A, 0x7E));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7A, 0x7A, 0x7E));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7A, 0x7A, 0x7E));
    return p;
}

// Saves `view` as NAME-light.png and NAME-dark.png; `prepare` runs after each palette change
// so a view can lay itself out again before it is grabbed.
template <typename Prepare> void save(QWidget* view, const QString& name, Prepare prepare)
{
    if (!wanted())
        return;
    QDir().mkpath(folder());
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const auto& [suffix, palette] :
         {std::pair{QStringLiteral("light"), light()}, std::pair{QStringLiteral("dark"), dark()}}) {
        QApplication::setPalette(palette);
        view->setPalette(palette);
        prepare();
        QApplication::processEvents();
        view->grab().save(folder() + u'/' + name + u'-' + suffix + QStringLiteral(".png"));
    }
    QApplication::setPalette(light());
}

inline void save(QWidget* view, const QString& name)
{
    save(view, name, [] {});
}

} // namespace ScreenShot
