#pragma once

#include <QWidget>

class Desktop;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Store;
class SyncRow;
class SyncStatus;

// The small settings panel under the popup's header: the daily times as free text with a live
// hint, the AI in use, the start at login and the sync account. Made afresh each time it is shown,
// so the field and the switch start from what is stored now.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(Store* store, SyncStatus* sync, Desktop* desktop, QWidget* parent = nullptr);

    // Stores the typed times when they parse and shows their normalised form; an unparsable
    // text is kept in the field and stores nothing. Runs on Return, when the field loses the
    // focus and when the panel or the popup hides; the host may call it before it closes too.
    void commit();

    QLineEdit* timesField() const { return m_times; }
    SyncRow* syncRow() const { return m_sync; }
    // The controls in the order Tab visits them.
    QList<QWidget*> tabChain() const;

signals:
    void openOnboardingRequested();
    void connectSyncRequested(const QString& url, const QString& user, const QString& password);
    void syncListChosen(const QString& href);
    void syncNowRequested();
    void disconnectSyncRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshHint();
    void refreshProvider();
    void applyStyle();
    void loginSwitched(bool on);

    Store* m_store;
    Desktop* m_desktop;
    QLineEdit* m_times;
    QLabel* m_hint;
    QLabel* m_provider;
    QPushButton* m_changeAI;
    QCheckBox* m_login;
    SyncRow* m_sync;
};
