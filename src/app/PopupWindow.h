#pragma once

#include "ui/main/MainView.h"

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>

// The window under the tray icon that hosts the main view: frameless and fixed in size,
// closed as soon as it loses the focus. Without a tray it is a normal window instead, since
// nothing would be left to open it again after a focus loss.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    enum class Kind { popup, normalWindow };

    static constexpr QSize popupSize = MainView::viewSize;
    // A click on the icon that took the focus away closes the popup on its way; the same
    // click must not open it again.
    static constexpr qint64 reopenGuardMs = 300;

    explicit PopupWindow(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    // The main view, set once on first show.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Shows it placed for `anchor` (the icon's place, or a point-sized rectangle at the
    // cursor) inside that screen's available area; a normal window stays where it is.
    void popUp(const QRect& anchor);
    // Whether the popup closed so recently that a click on the icon is the one that closed it.
    bool justClosed() const;

    // Under the anchor when it sits in the upper half of its screen, otherwise above it,
    // centred on it, and moved inside `available`.
    static QRect placement(const QRect& anchor, const QSize& size, const QRect& screen,
                           const QRect& available);

signals:
    void shown();
    void closed();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addEdge();
    // The popup itself, or a dialog or menu that stands on it.
    bool ownsWindow(const QWindow* window) const;

    Kind m_kind;
    QWidget* m_content = nullptr;
    QElapsedTimer m_sinceClosed;
};
