#pragma once
// A resizable row or column of like child widgets in a box layout. A subclass hooks the creation
// and removal of each widget; an optional signal-to-slot connection is made on every new one.
// Unless alwaysVisible is set, the array hides itself while it is empty. The widgets are children
// of the array and go with it. Main thread.

#include <QBoxLayout>
#include <QWidget>

#include <vector>

template<typename Widget, typename Layout, typename Base = QWidget> class WidgetArray : public Base
{
public:
    template<typename... Args> explicit WidgetArray(Args &&...args) : Base(std::forward<Args>(args)...)
    {
        layout = new Layout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    WidgetArray(const WidgetArray &) = delete;
    WidgetArray &operator=(const WidgetArray &) = delete;

    void resize(unsigned count)
    {
        const size_t previous = widgets.size();
        if (count > previous) {
            widgets.resize(count, nullptr);
            for (size_t index = previous; index < count; ++index)
                createWidget(unsigned(index));
        } else if (count < previous) {
            for (size_t index = count; index < previous; ++index) {
                if (Widget *widget = widgets[index]) {
                    widgetAboutToBeRemoved(widget);
                    delete widget;
                    widgets[index] = nullptr;
                }
            }
            widgets.resize(count);
        }
        if (!alwaysVisible && (previous == 0 || count == 0))
            this->setVisible(count > 0);
    }

    unsigned count() const { return unsigned(widgets.size()); }
    Widget *widget(unsigned index) const { return index < widgets.size() ? widgets[index] : nullptr; }

protected:
    void createWidget(unsigned index)
    {
        auto *widget = new Widget(this);
        widgets[index] = widget;
        widgetAdded(widget);
        if (autoConnection.signal && autoConnection.receiver && autoConnection.slot)
            QObject::connect(widget, autoConnection.signal, autoConnection.receiver, autoConnection.slot);
        layout->insertWidget(int(index), widget);
    }

    virtual void widgetAdded(Widget *) { }
    virtual void widgetAboutToBeRemoved(Widget *) { }

    struct AutoConnection
    {
        const char *signal = nullptr;
        QObject *receiver = nullptr;
        const char *slot = nullptr;
    };

    Layout *layout = nullptr;
    std::vector<Widget *> widgets;
    bool alwaysVisible = false;
    AutoConnection autoConnection;
};
