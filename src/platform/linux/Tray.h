#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QIcon;
class QMenu;

// The application's icon in the panel, whichever protocol the desktop speaks.
class Tray : public QObject {
    Q_OBJECT
public:
    // A StatusNotifierItem when a StatusNotifierWatcher with a registered host is on the
    // session bus, else an XEmbed icon when a system tray is available, else nullptr.
    // `menu` is the context menu, kept but not owned; it must outlive the tray. The
    // returned pointer owns the tray: a `parent` must outlive it.
    static std::unique_ptr<Tray> create(QMenu* menu, QObject* parent = nullptr);

    // An icon with explicit 16/22/24/32/48 px pixmaps: panels pick the size they draw.
    virtual void setIcon(const QIcon& icon) = 0;
    // The badge alone, for hosts that draw the theme's recoloured mark and lay the badge
    // over it; trays that only take the whole picture ignore it.
    virtual void setOverlay(const QIcon& overlay) { static_cast<void>(overlay); }
    virtual void setToolTip(const QString& text) = 0;
    virtual void show() = 0;
    // Where the icon is on screen when the tray says so: the XEmbed icon's geometry, or the
    // place of the last Activate as a 1 x 1 rectangle; a null rectangle otherwise.
    virtual QRect iconGeometry() const = 0;
    // The colour shown around the icon where the tray lets us see it (an XEmbed panel);
    // nothing where the host draws the icon and recolours it itself.
    virtual std::optional<QColor> panelColour() const { return std::nullopt; }

signals:
    // A left click on the icon.
    void activated();
    // panelColour() has changed: the panel was drawn anew in another colour.
    void panelChanged();

protected:
    explicit Tray(QObject* parent)
        : QObject(parent)
    {
    }
};
