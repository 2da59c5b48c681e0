#pragma once
// A folder that exists, empty, for the life of the object: construction with a non-empty path
// empties the folder when it exists (the folder itself stays) or creates it with every missing
// parent; destruction deletes the folder with everything in it. An empty path does nothing.
// Used for unpacking firmware packages. One object per folder; any thread.

#include <QString>

class ScratchFolder
{
public:
    explicit ScratchFolder(const QString &path);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const QString &path() const { return m_path; }
    // False when the folder could not be emptied or created.
    bool isReady() const { return m_ready; }

private:
    QString m_path;
    bool m_ready = false;
};
