#pragma once

#include "platform/linux/Tray.h"

#include <QSystemTrayIcon>

// The icon through Qt's own tray icon, for panels that embed icon windows (XEmbed).
class XEmbedTray final : public Tray {
    Q_OBJECT
public:
    XEmbedTray(QMenu* menu, QObject* parent);

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void show() override;
    QRect iconGeometry() const override;

private:
    QSystemTrayIcon m_icon;
};
