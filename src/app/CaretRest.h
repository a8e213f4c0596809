#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// Stops the text caret blinking once nobody has typed or clicked in the app for a while, as
// GTK's blink time-out does: Qt's fields blink for as long as they have the focus, which keeps
// an open popup waking the app twice a second. The caret then stays drawn; the next key, click
// or focus change brings the desktop's blinking back.
class CaretRest : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultAfter{10'000};

    explicit CaretRest(std::chrono::milliseconds after = defaultAfter, QObject* parent = nullptr);
    ~CaretRest() override;

    bool resting() const { return m_resting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rest();
    void wake();

    QTimer m_timer;
    bool m_resting = false;
    // The desktop's flash time, given back on the next input.
    int m_flashTime = 0;
};
