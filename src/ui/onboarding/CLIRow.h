#pragma once

#include "core/connect/OnboardingModel.h"
#include "core/connect/Provider.h"

#include <QWidget>

class BusyIndicator;
class Desktop;
class QLabel;
class QPushButton;

// One command-line tool in the onboarding window: where it stands, in a symbol and a line of at
// most two rows, and the buttons that state offers.
class CLIRow : public QWidget {
    Q_OBJECT
public:
    CLIRow(Provider provider, OnboardingModel* model, Desktop* desktop, QWidget* parent = nullptr);

    Provider provider() const { return m_provider; }
    ConnState state() const { return m_state; }
    void setState(const ConnState& state);

    // The whole line under the name, before it is cut to two rows.
    QString detail() const;
    // The buttons the current state offers, in their order.
    QList<QPushButton*> actions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fitDetail();
    QPushButton* addAction(const QString& text);

    Provider m_provider;
    OnboardingModel* m_model;
    Desktop* m_desktop;
    ConnState m_state;
    QLabel* m_icon;
    BusyIndicator* m_busy;
    QLabel* m_name;
    QLabel* m_detail;
    QWidget* m_actionBox;
    QPushButton* m_connect;
    QPushButton* m_login;
    QPushButton* m_recheck;
    QPushButton* m_retest;
    QPushButton* m_install;
};
