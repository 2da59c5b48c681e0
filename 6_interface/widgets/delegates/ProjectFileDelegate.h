#pragma once
// Paints an entry of the start screen's project list in rows of dpiScaled(40): the project icon,
// the name (role 257, bold, elided in the middle) and the date (role 258, Qt::TextDate) in a
// column as wide as the longest date text. Main thread only.

#include <QAbstractItemDelegate>
#include <QPixmap>
#include <QString>

class ProjectFileDelegate : public QAbstractItemDelegate
{
public:
    explicit ProjectFileDelegate(QObject *parent = nullptr);
    ~ProjectFileDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Only measured: the width of the date column.
    QString m_dateWidthTemplate;
    QPixmap m_icon;
};
