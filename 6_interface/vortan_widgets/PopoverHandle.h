#pragma once
// A guarded reference to an open popover, returned by Popover::show; it never owns the popover,
// which stays open when the handle goes. Assigning an empty handle (a show that opened nothing)
// keeps the popover the target refers to. Main thread.

#include <QPointer>

#include <memory>

class PopoverWidget;
class QWidget;

class PopoverHandle
{
public:
    PopoverHandle();
    explicit PopoverHandle(PopoverWidget *popover);
    ~PopoverHandle();
    PopoverHandle(const PopoverHandle &other);
    PopoverHandle &operator=(const PopoverHandle &other);

    // The popover still exists.
    bool isOpen() const;
    // The open popover's content widget, or null.
    QWidget *content() const;
    // Closes this popover and every popover above it.
    void close();

private:
    std::unique_ptr<QPointer<PopoverWidget>> m_popover;
};
