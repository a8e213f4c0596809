#pragma once

#include <QWidget>

class Desktop;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Store;

// The small settings panel under the popup's header: the daily times as free text with a live
// hint, the AI in use, and the start at login. Made afresh each time it is shown, so the field
// and the switch start from what is stored now.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(Store* store, Desktop* desktop, QWidget* parent = nullptr);

    // Stores the typed times when they parse and shows their normalised form; an unparsable
    // text is kept in the field and stores nothing. Runs on Return, when the field loses the
    // focus and when the panel or the popup hides; the host may call it before it closes too.
    void commit();

    QLineEdit* timesField() const { return m_times; }
    // The controls in the order Tab visits them.
    QList<QWidget*> tabChain() const;

signals:
    void openOnboardingRequested();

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
};
