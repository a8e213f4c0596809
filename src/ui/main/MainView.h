#pragma once

#include <QDateTime>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class AppHeader;
class BorderlessButton;
class Composer;
class Desktop;
class MinuteClock;
class QLabel;
class SettingsView;
class Store;
class SyncStatus;
class TodoListView;

// The popup's content: the header with the next reminder, the settings panel on demand, the
// composer, the save notice, the list of to-dos and the footer. The app keeps one for the whole
// run, so what was typed survives closing and reopening the popup.
class MainView : public QWidget {
    Q_OBJECT
public:
    // Fixed, so the popup that hosts it can be placed before it is shown.
    static constexpr QSize viewSize{400, 560};

    MainView(Store* store, MinuteClock* clock, Desktop* desktop, SyncStatus* sync,
             QWidget* parent = nullptr);
    ~MainView() override;

    // The header's line at `now`: the next reminder, or whether daily reminders are on.
    static QString subtitleAt(const Store& store, const QDateTime& now);
    // The line under it while sync fails: the reason, until a run goes well again.
    static QString syncLine(const SyncStatus& sync);

    bool settingsShown() const;
    // The composer's entry not yet added.
    QString draft() const;
    void setDraft(const QString& draft);
    // The global hot key that opens this popup, as the desktop writes key names.
    void setHotKeyText(const QString& text);
    // Stores the settings panel's edited times; for the app when the popup is about to close.
    void commitSettings();

public slots:
    // The popup was shown: the field takes the focus, and an entry not yet started asks for a
    // guide again.
    void focusInput();
    void toggleSettings();

signals:
    void showReminderNowRequested();
    void openOnboardingRequested();
    void quitRequested();
    void connectSyncRequested(const QString& url, const QString& user, const QString& password);
    void syncListChosen(const QString& href);
    void syncNowRequested();
    void disconnectSyncRequested();
    // Escape reached the view: nothing inside it had a menu or an editor to close first.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    static QString subtitleAt(const Store& store, const QDateTime& now,
                              const std::optional<QDateTime>& next);
    void refreshSubtitle();
    // Until the subtitle changes with the time: the next reminder comes, or a new day.
    qint64 toSubtitleChange() const;
    void refreshNotice();
    void refreshFooter();
    void applyStyle();
    void orderTabs();

    Store* m_store;
    MinuteClock* m_clock;
    Desktop* m_desktop;
    SyncStatus* m_sync;
    AppHeader* m_header;
    BorderlessButton* m_settingsButton;
    QWidget* m_settingsSlot;
    QPointer<SettingsView> m_settings;
    Composer* m_composer;
    QWidget* m_noticeSlot;
    TodoListView* m_list;
    BorderlessButton* m_remindNow;
    BorderlessButton* m_quit;
    QLabel* m_hotKey;
    std::optional<QDateTime> m_nextReminder; // as the subtitle shows it
};
