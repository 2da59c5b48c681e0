#pragma once
// A resizable row or column of like child widgets in a box layout. A subclass hooks the creation
// and removal of each widget; an optional signal-to-slot connection is made on every new one.
// Unless alwaysVisible is set, the array hides itself while it is empty. The widgets are children
// of the array and go with it. Besides resizing at the end, empty slots can be inserted anywhere
// (a widget is then made in each with createWidget) and slots can be removed anywhere with their
// widgets, so a list that mirrors item model rows keeps slot i for row i. Main thread.

#include <QBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstddef>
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
            for (size_t index = count; index < previous; ++index)
                destroyWidget(unsigned(index));
            widgets.resize(count);
        }
        updateVisibility(previous);
    }

    // Inserts count empty slots before slot position (at the end when it is past it); the later
    // widgets move up by count slots.
    void insertEmptySlots(unsigned position, unsigned count)
    {
        const size_t previous = widgets.size();
        const size_t at = std::min<size_t>(position, previous);
        widgets.insert(widgets.begin() + std::ptrdiff_t(at), count, nullptr);
        updateVisibility(previous);
    }

    // Destroys the widgets of the slots first to first + count - 1 (clipped to the array) and
    // removes those slots; the later widgets move down by the number removed.
    void removeSlots(unsigned first, unsigned count)
    {
        const size_t previous = widgets.size();
        if (first >= previous || count == 0)
            return;
        const size_t end = std::min<size_t>(size_t(first) + count, previous);
        for (size_t index = first; index < end; ++index)
            destroyWidget(unsigned(index));
        widgets.erase(widgets.begin() + std::ptrdiff_t(first), widgets.begin() + std::ptrdiff_t(end));
        updateVisibility(previous);
    }

    // Follows rows first to last inserted into a list model: as many empty slots before slot first
    // (at the end when it is past it), each given a new widget. Nothing for an invalid range.
    void insertWidgets(int first, int last)
    {
        if (first < 0 || last < first)
            return;
        const unsigned added = unsigned(last - first + 1);
        const unsigned position = std::min(unsigned(first), count());
        insertEmptySlots(position, added);
        for (unsigned slot = position; slot < position + added; ++slot)
            createWidget(slot);
    }

    // Follows rows first to last removed from a list model: their slots go with their widgets.
    // Nothing for an invalid range or one that starts past the end.
    void removeWidgets(int first, int last)
    {
        if (first < 0 || last < first || unsigned(first) >= count())
            return;
        removeSlots(unsigned(first), unsigned(last - first + 1));
    }

    // The first widget in slot order for which matches is true, or none.
    template<typename Matches> Widget *findWidget(Matches matches) const
    {
        for (Widget *widget : widgets) {
            if (widget && matches(*widget))
                return widget;
        }
        return nullptr;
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

    // Destroys the widget of one slot and leaves the slot empty.
    void destroyWidget(unsigned index)
    {
        if (index >= widgets.size() || !widgets[index])
            return;
        Widget *widget = widgets[index];
        widgetAboutToBeRemoved(widget);
        widgets[index] = nullptr;
        delete widget;
    }

    virtual void widgetAdded(Widget *) { }
    virtual void widgetAboutToBeRemoved(Widget *) { }

    struct AutoConnection
    {
        const char *signal = nullptr;
        QObject *receiver = nullptr;
        const char *slot = nullptr;
    };

    // Hides the array when it is empty and shows it when it was empty before and is not now.
    void updateVisibility(size_t previous)
    {
        const size_t now = widgets.size();
        if (!alwaysVisible && (previous == 0 || now == 0))
            this->setVisible(now > 0);
    }

    Layout *layout = nullptr;
    std::vector<Widget *> widgets;
    bool alwaysVisible = false;
    AutoConnection autoConnection;
};
