#pragma once

#include <QList>
#include <QSize>
#include <QWidget>

class AppHeader;
class DefaultButton;
class BusyIndicator;
class CLIRow;
class Desktop;
class OnboardingModel;
class QLabel;
class QPushButton;
class QToolButton;
class Store;

// The onboarding window's content: connect a command-line tool by hand or automatically, hand
// the job to an AI agent with the setup prompt, or choose the web AI or no AI. It shows the
// connection model and the store and calls their operations; it holds nothing of its own.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    // The window's content size where the screen has room for it; a shorter screen gets a
    // shorter window, whose sections scroll above the bottom bar.
    static constexpr QSize fullSize{560, 680};
    static constexpr int minimumHeight = 320;
    // The content size on a screen whose work area leaves `availableHeight` for it.
    static QSize fittedSize(int availableHeight);

    OnboardingView(OnboardingModel* model, Store* store, Desktop* desktop,
                   QWidget* parent = nullptr);

    QList<CLIRow*> rows() const { return m_rows; }

signals:
    // "완료" was pressed, after it marked onboarding as done; the host closes the window.
    void doneRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildAutoSection();
    QWidget* buildCliSection();
    QWidget* buildPromptSection();
    QWidget* buildWebSection();
    QWidget* buildBottomBar();

    void refreshStates();
    void refreshAuto();
    void refreshProvider();
    void refreshWebTarget();
    void applyStyle();

    OnboardingModel* m_model;
    Store* m_store;
    Desktop* m_desktop;
    AppHeader* m_header = nullptr;
    QList<QLabel*> m_titles;
    QList<QLabel*> m_secondaryTexts;
    QLabel* m_autoMark = nullptr;
    QLabel* m_autoMessage = nullptr;
    BusyIndicator* m_autoBusy = nullptr;
    QPushButton* m_autoConnect = nullptr;
    QList<CLIRow*> m_rows;
    QPushButton* m_copy = nullptr;
    QToolButton* m_disclosure = nullptr;
    QWidget* m_promptBox = nullptr;
    QLabel* m_prompt = nullptr;
    QPushButton* m_web = nullptr;
    QPushButton* m_chatgpt = nullptr;
    QPushButton* m_claude = nullptr;
    QLabel* m_webNote = nullptr;
    QLabel* m_current = nullptr;
    QPushButton* m_done = nullptr;
    DefaultButton* m_defaultButton = nullptr;
};
