/*
 * Declares a tray icon that also finds the panel's colour, by watching Qt's icon window for paint
 * events and sampling the screen there.
 */
#pragma once

#include "platform/linux/Tray.h"

#include <QPointer>
#include <QSystemTrayIcon>

class QWidget;

// The icon through Qt's own tray icon, for panels that embed icon windows (XEmbed).
class XEmbedTray final : public Tray {
    Q_OBJECT
public:
    XEmbedTray(QMenu* menu, QObject* parent);

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void show() override;
    QRect iconGeometry() const override;
    std::optional<QColor> panelColour() const override { return m_panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchIconWindow();
    void samplePanel();

    QSystemTrayIcon m_icon;
    // Becomes null when Qt destroys the window, so a later show() looks for the new one.
    QPointer<QWidget> m_iconWindow;
    std::optional<QColor> m_panel;
    // Folds several paints into one sampling.
    bool m_samplePending = false;
};
