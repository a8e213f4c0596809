#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class Store;

// The orange banner for a failed save (with a retry) or the notice that loading the to-do file
// left (with a dismiss button while the file is usable). Its host decides when it shows.
class SaveNotice : public QWidget {
    Q_OBJECT
public:
    explicit SaveNotice(Store* store, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retry();

    Store* m_store;
    QLabel* m_icon;
    QLabel* m_message;
    QPushButton* m_retry;
    QPushButton* m_dismiss;
    QPointer<QWidget> m_focusBefore;
};
