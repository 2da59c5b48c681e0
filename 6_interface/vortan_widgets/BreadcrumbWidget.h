#pragma once
// A path shown as one row of crumbs (text, optional icon, a data value each) from the left, with a
// separator between neighbours. A click (press and release of the left button on the same crumb)
// emits breadcrumbClicked; what follows is the owner's business. When the row is too narrow the
// middle crumbs collapse to a 25-pixel "..." crumb, those nearest the first one first; the first
// and the last never do. Crumbs are measured once, when pushed, so a delegate is set before
// crumbs are pushed. Without a delegate the crumbs are painted plainly on the button colour.
//
// The delegate is not owned. Main thread only.

#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class BreadcrumbWidgetDelegate;

class BreadcrumbWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BreadcrumbWidget(QWidget *parent = nullptr);
    ~BreadcrumbWidget() override;

    void pushBack(const QString &text, const QIcon &icon, const QVariant &data = QVariant());
    void pushBack(const QString &text, const QVariant &data = QVariant());

    int count() const;
    bool isEmpty() const { return count() == 0; }
    // Invalid outside 0 to count() - 1.
    QVariant data(int index) const;
    // Empty outside 0 to count() - 1.
    QString text(int index) const;
    // Nothing outside 0 to count() - 1; nothing is remeasured.
    void setData(int index, const QVariant &data);
    // Whether the crumb shows "..." now.
    bool isElided(int index) const;
    // Every crumb's width and one separator per gap.
    int fullWidth() const;
    // The crumb under a point (widget coordinates); -1 for none. A separator belongs to the
    // crumb at its right.
    int crumbAt(const QPoint &point) const;

    void setDelegate(BreadcrumbWidgetDelegate *delegate);
    BreadcrumbWidgetDelegate *delegate() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void clear();
    void popBack();
    void emitClick(int index);

signals:
    void breadcrumbClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
