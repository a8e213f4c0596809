#pragma once

#include "platform/WallClockTimer.h"

// Stands in for the platform's wall-clock timer where the test chooses the moments itself; it
// fires only when the test says the moment has come.
class ManualTimer final : public WallClockTimer {
public:
    void arm(const QDateTime& at) override { m_at = at; }
    void stop() override { m_at.reset(); }
    std::optional<QDateTime> armedFor() const override { return m_at; }

    void fire()
    {
        m_at.reset();
        emit timeout();
    }

private:
    std::optional<QDateTime> m_at;
};
