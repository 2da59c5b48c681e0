#pragma once
// A horizontal row of mutually exclusive segments drawn as one rounded bar; each segment shows an
// icon, a text or both, and may carry a data value, a tool tip, an enabled flag or a bound action
// (not owned) whose text, icon and checked state drive it. One segment or none (-1) is current.
//
// Driven by the mouse and by its owner only (no keyboard): a press selects an enabled segment at
// once, and every hit segment, also a disabled one and the current one, emits clicked and triggers
// its action. Inserting or removing segments never moves the current or hovered index and emits
// nothing. Indices outside 0..count-1 make setters do nothing and getters return empty values.
// Lengths are dpiScaled; the minimum size is cached while valid. Main thread only.

#include <QIcon>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

class QAction;

class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    // An index below 0 or above the count appends; each returns the index used.
    int insertItem(int index, const QIcon &icon, const QString &text, const QVariant &data = QVariant());
    int insertItem(int index, const QString &text, const QVariant &data = QVariant());
    int insertItem(int index, const QIcon &icon, const QVariant &data = QVariant());
    int addItem(const QString &text, const QVariant &data = QVariant());
    int addItem(const QIcon &icon, const QVariant &data = QVariant());
    // -1 for a null action or one already bound; the action becomes checkable and, when checked,
    // current.
    int insertAction(int index, QAction *action);
    int addAction(QAction *action);
    void removeItem(int index);

    int count() const { return int(m_segments.size()); }
    int currentIndex() const { return m_currentIndex; }
    QString itemText(int index) const;
    QString itemToolTip(int index) const;
    QIcon itemIcon(int index) const;
    bool isItemEnabled(int index) const;
    // The width the segment was last given, 0 out of range.
    double itemWidth(int index) const;

    void setItemText(int index, const QString &text);
    void setItemToolTip(int index, const QString &text);
    void setItemIcon(int index, const QIcon &icon);
    void setItemData(int index, const QVariant &data);
    QVariant itemData(int index) const;
    QVariant currentData() const;
    int findData(const QVariant &value) const;
    int indexOfAction(QAction *action) const;
    void setItemEnabled(int index, bool enabled);

    QSize iconSize() const { return m_iconSize; }
    void setIconSize(const QSize &size);

    // The segment under widget x: the left cap and past the last segment give -1; each segment
    // owns its width and the separator pixel after it.
    int segmentAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // -1 or 0..count-1; anything else, or the current index, does nothing. Emits only
    // currentIndexChanged (no clicked, no action).
    void setCurrentIndex(int index);

signals:
    void clicked(int index);
    void currentIndexChanged(int index);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void actionEvent(QActionEvent *event) override;

private:
    struct Segment
    {
        QString text;
        QString toolTip;
        QIcon icon;
        QVariant data;
        QAction *action = nullptr;
        bool enabled = true;
        // Computed by minimumSizeHint.
        mutable double minimumWidth = 0;
        double width = 0;
    };

    bool valid(int index) const { return index >= 0 && index < count(); }
    int insertSegment(int index, const Segment &segment);
    void invalidateSize();
    double radius() const;

    std::vector<Segment> m_segments;
    QSize m_iconSize;
    mutable QSize m_cachedMinimumSize{-1, -1};
    int m_currentIndex = -1;
    int m_hoverIndex = -1;
};
