#pragma once

#include <QWidget>

class Desktop;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTimer;
class Store;
class SyncStatus;

// The settings panel's "동기화" row: while no account is connected, the server address, user
// name and password with "연결"; when the server holds several task lists, a choice of them (and
// of a new "라몽" list); once one is connected, the list, the last sync and its state, with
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
    QComboBox* listChoice() const { return m_lists; }
    // The controls in the order Tab visits them.
    QList<QWidget*> tabChain() const;

signals:
    void connectRequested(const QString& url, const QString& user, const QString& password);
    // `href`: the chosen list's, or empty for a new "라몽" list.
    void listChosen(const QString& href);
    void syncNowRequested();
    // Also leaving the choice of a list.
    void disconnectRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildAccount();
    QWidget* buildChoice();
    void fillChoice();
    // "오늘 …" becomes "어제 …" at midnight while the row is in sight; no timer otherwise.
    void armMidnight();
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
    QWidget* m_choicePage;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_connect;
    QLabel* m_formMessage;
    QLabel* m_account;
    QLabel* m_state;
    QPushButton* m_syncNow;
    QPushButton* m_disconnect;
    QLabel* m_choiceMessage;
    QComboBox* m_lists;
    QPushButton* m_choose;
    QPushButton* m_cancelChoice;
    QTimer* m_midnight;
};
