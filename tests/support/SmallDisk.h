#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own, a few pages large, that a test can fill to the last byte: a
// real full disk, as the kernel reports it. Mounting needs root; mounted() says whether it
// worked, so a test skips where it cannot.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Takes every free byte with a filler file; true when the disk ended up full.
    bool fill();
    // Gives the filler's room back.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
