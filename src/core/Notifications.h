#pragma once

#include <QObject>

// The three app-wide notices, posted and observed on the main thread.
class Notifications : public QObject {
    Q_OBJECT
public:
    static Notifications& instance();

signals:
    // The popup was shown: the main view focuses its input field.
    void rukFocusInput();
    // The daily times changed: the scheduler marks a passed time as fired and re-arms.
    void rukTimesChanged();
    // Close the popup and show the onboarding window.
    void rukOpenOnboarding();

private:
    Notifications() = default;
};
