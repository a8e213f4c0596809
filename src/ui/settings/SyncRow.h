#pragma once

#include <QWidget>

class Desktop;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class Store;
class SyncStatus;

// The settings panel's "동기화" row: while no account is connected, the server address, user
// name and password with "연결"; once one is, the list, the last sync and its state, with
// "지금 동기화" and "연결 끊기". The password is handed on once with the connect request and
// never kept here.
class SyncRow : public QWidget {
    Q_OBJECT
public:
    // `store` gives "now" for the last sync's label.
    SyncRow(SyncStatus* status, Store* store, Desktop* desktop, QWidget* parent = nullptr);

    QLineEdit* serverField() const { return m_server; }
    QLineEdit* userField() const { return m_user; }
    QLineEdit* passwordField() const { return m_password; }
    // The controls in the order Tab visits them.
    QList<QWidget*> tabChain() const;

signals:
    void connectRequested(const QString& url, const QString& user, const QString& password);
    void syncNowRequested();
    void disconnectRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildAccount();
    void submit();
    void askDisconnect();
    void refresh();
    void refreshConnectButton();

    SyncStatus* m_status;
    Store* m_store;
    Desktop* m_desktop;
    QLabel* m_label;
    QStackedLayout* m_pages;
    QWidget* m_form;
    QWidget* m_accountPage;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_connect;
    QLabel* m_formMessage;
    QLabel* m_account;
    QLabel* m_state;
    QPushButton* m_syncNow;
    QPushButton* m_disconnect;
};
