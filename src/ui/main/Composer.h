#pragma once

#include "core/time/TimeList.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class BorderlessButton;
class ComposerField;
class MinuteClock;
class QCheckBox;
class Store;

// Where new to-dos are typed: the field with its add button, the preview of a recognised time
// phrase that can be switched off for this entry, and the AI line.
class Composer : public QWidget {
    Q_OBJECT
public:
    Composer(Store* store, MinuteClock* clock, QWidget* parent = nullptr);

    ComposerField* field() const { return m_field; }
    bool withAI() const { return m_withAI; }
    // What is typed and not yet added; the app keeps it over a quit.
    QString draft() const;
    void setDraft(const QString& draft);
    // Focuses the field; an entry not yet started asks for a guide again.
    void focusInput();
    // The controls in the order Tab visits them.
    QList<QWidget*> tabChain() const;

signals:
    void openOnboardingRequested();
    // Down in the field: the list below may take the focus.
    void leaveDownwards();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void add();
    void draftChanged(const QString& draft);
    void refreshPreview();
    void refreshAddButton();
    void refreshAILine();
    void refreshEnabled();
    void applyStyle();
    bool emptyDraft() const;
    // The user's daily times: a day typed without a time gets the first of them.
    QList<TimeList::Time> dailyTimes() const;

    Store* m_store;
    MinuteClock* m_clock;
    QWidget* m_inputRow;
    ComposerField* m_field;
    BorderlessButton* m_add;
    QCheckBox* m_preview;
    QCheckBox* m_aiSwitch;
    BorderlessButton* m_connectAI;
    bool m_ignoreTime = false;
    bool m_withAI = true;
};
