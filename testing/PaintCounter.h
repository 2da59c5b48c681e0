#pragma once
// Counts the paint events of the objects it is installed on as an event filter, per object.

#include <QEvent>
#include <QObject>

#include <map>

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++counts[watched];
        }
        return false;
    }

    std::map<QObject *, int> counts;
};
