#pragma once

#include <QString>

#include <memory>

// What the core hands to the desktop: the tools' login in a terminal window. Web addresses
// are the views' to open, through their own desktop (ui/common/Desktop). Returns whether
// something was started.
class Workspace {
public:
    // The platform's implementation.
    static std::unique_ptr<Workspace> create();

    virtual ~Workspace() = default;
    // A new window of the desktop's terminal running the executable script.
    virtual bool openInTerminal(const QString& script) = 0;
};
