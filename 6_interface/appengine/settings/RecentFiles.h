#pragma once
// The list of recently used file paths, most recent first, at most maxCount long, no two equal
// under the list's case sensitivity (case-sensitive until set otherwise). Paths are kept
// normalised: an existing file's canonical path, else the cleaned path.
//
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

class RecentFiles : public QObject
{
    Q_OBJECT

public:
    explicit RecentFiles(uint maxCount, QObject *parent = nullptr);

    void setCaseSensitivity(Qt::CaseSensitivity sensitivity) { m_caseSensitivity = sensitivity; }
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }
    uint maxCount() const { return m_maxCount; }

    QStringList files() const { return m_files; }
    QString at(int index) const { return m_files.value(index); }

    static QString normalisedPath(const QString &path);

public slots:
    // Puts the path first (moving it when present; a case-insensitive list takes the new
    // spelling), drops the oldest beyond the bound, emits `changed`; always true.
    virtual bool add(const QString &path);
    // False, with no signal, when the path is not in the list.
    virtual bool remove(const QString &path);
    // Emits `changed` only when the list was not empty.
    virtual void clear();

signals:
    void changed();
    // For the users that open an entry; the list never emits it itself.
    void triggered(QString path);

protected:
    int indexOf(const QString &normalised) const;

    QStringList m_files;

private:
    uint m_maxCount;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
};
