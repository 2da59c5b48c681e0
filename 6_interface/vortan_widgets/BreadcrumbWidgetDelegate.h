#pragma once
// How a breadcrumb widget's crumbs and separators look, how large they are and what a drag over
// them may do. Only paintCrumb must be given; the other operations default to painting nothing,
// invalid sizes (the widget's own measures then) and ignoring drags. A drag is accepted only when
// it carries one of acceptedMimeTypes. Never deleted through this interface; the owner keeps it
// alive while a widget uses it. Main thread only.

#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>

class QPainter;
class QRect;
class QWidget;

class BreadcrumbWidgetDelegate
{
    Q_GADGET

public:
    enum Position { First = 0, Middle = 1, Last = 2 };

    QStringList acceptedMimeTypes;

    virtual void paintCrumb(QPainter *painter, const QRect &rect, const QString &text, const QIcon &icon,
                            Position position, QStyle::State state, QWidget *widget) = 0;
    virtual void paintSeparator(QPainter *painter, const QRect &rect, QWidget *widget);
    virtual QSize crumbSize(const QString &text, const QIcon &icon, QWidget *widget);
    virtual QSize separatorSize(QWidget *widget);
    virtual void dragMoveOverCrumb(int index);
    virtual void dragLeave();

protected:
    BreadcrumbWidgetDelegate() = default;
    BreadcrumbWidgetDelegate(const BreadcrumbWidgetDelegate &) = default;
    BreadcrumbWidgetDelegate &operator=(const BreadcrumbWidgetDelegate &) = default;
    ~BreadcrumbWidgetDelegate() = default;
};
