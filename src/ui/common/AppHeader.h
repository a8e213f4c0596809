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

private:
    void applyStyle();

    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_subtitle;
};
