#pragma once

#include <QWidget>

class QLabel;

// The app's icon, its name and one subtitle line, at the top of the popup and both windows.
class AppHeader : public QWidget {
    Q_OBJECT
public:
    explicit AppHeader(const QString& subtitle = {}, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    QString subtitle() const;

protected:
    void changeEvent(QEvent* event) override;
    // The icon is painted, not a child widget: the name beside it says the same, so a screen
    // reader is not given an unnamed picture.
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();

    QPixmap m_icon;
    QLabel* m_name;
    QLabel* m_subtitle;
};
