#pragma once
// Paints an entry of a list of recent project files: a large file icon, the name in bold and,
// when paths are shown, the path under it (shortened in the middle), and an auto-load countdown
// at the right when the entry has one. It reads the name (display role), the path (role 257), an
// optional icon (decoration role) and the countdown (role 258, a whole number; invalid for none).
// An entry without a path shows only its name, vertically centred. Main thread only.

#include <QAbstractItemDelegate>
#include <QFileIconProvider>

class RecentFileDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit RecentFileDelegate(QObject *parent = nullptr);

    void setShowPath(bool on) { m_showPath = on; }
    bool showPath() const { return m_showPath; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_showPath = true;
    QFileIconProvider m_iconProvider;
};
