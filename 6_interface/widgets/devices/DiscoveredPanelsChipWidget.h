#pragma once
// A chip of the discovered-panels browser: a painted box that stands for one trunk, output,
// string, device, port or run of fixtures, with an optional large title followed by items side by
// side. Each item is a text of at most two lines (U+2028 breaks the line) and carries a value that
// tells the browser where a click on it leads. A Filled chip is filled with the colour the wall
// shows for the object (with white or black text by the colour's luma), an Outlined one framed in
// it, a Disabled one only framed in black and never clicked.
//
// DiscoveredPanelsChipWidgetArray is the row of chips of one browser page; it hands every chip's
// hover and click to the browser, the click queued, since the browser's rebuild may delete the
// chip that was clicked.
//
// Main thread.

#include "widgets/project/WidgetArray.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class DiscoveredPanelsChipWidget : public QWidget
{
    Q_OBJECT
public:
    enum State { Filled = 0, Outlined = 1, Disabled = 2 };

    explicit DiscoveredPanelsChipWidget(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // Also picks the text colour: white on a colour whose luma is below 125 or that is invalid,
    // else black.
    void setColour(const QColor &colour);
    void setState(int state);
    // A chip keeps at least one item: zero is ignored. New items have no text and no data.
    void setItemCount(unsigned count);
    void setItemText(unsigned index, const QString &text);
    // On the hovered item, listeners see mouseOut with the old data and mouseIn with the new.
    void setItemData(unsigned index, const QVariant &data);
    // "%n fixtures" over "in %n strings" in item 0 and Filled; "No fixtures detected" and
    // Disabled without fixtures.
    void setFixtureSummary(unsigned fixtures, unsigned strings);

    int state() const { return m_state; }
    QColor colour() const { return m_colour; }
    QColor textColour() const { return m_textColour; }
    QString title() const { return m_title; }
    unsigned itemCount() const { return unsigned(m_items.size()); }
    QString itemText(unsigned index) const;
    QVariant itemData(unsigned index) const;
    // The item under the mouse, -1 for none.
    int hoveredItem() const { return m_hovered; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void mouseIn(const QVariant &data);
    void mouseOut(const QVariant &data);
    void clicked(const QVariant &data);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Item
    {
        QString text;
        QVariant data;
    };

    void setHoveredItem(int index);
    void invalidateSize();
    // The title's width and the minimum size, computed when the cache was invalidated.
    void computeSize() const;
    double titleExtra() const;

    int m_state = Filled;
    QColor m_colour;
    QColor m_textColour;
    QString m_title;
    std::vector<Item> m_items{Item()};
    int m_hovered = -1;
    QFont m_titleFont;
    QFont m_itemFont;
    mutable QSize m_cachedSize{-1, -1};
    mutable double m_titleWidth = 0;
};

// What the browser does on a chip's hover and click, each with the item's data.
struct DiscoveredPanelsChipHandlers
{
    std::function<void(const QVariant &)> hoverStarted;
    std::function<void(const QVariant &)> hoverEnded;
    std::function<void(const QVariant &)> clicked;
};

class DiscoveredPanelsChipWidgetArray : public WidgetArray<DiscoveredPanelsChipWidget, QHBoxLayout, QWidget>
{
public:
    // The browser is the array's parent and the context of the handlers.
    DiscoveredPanelsChipWidgetArray(QWidget *browser, DiscoveredPanelsChipHandlers handlers);

protected:
    void widgetAdded(DiscoveredPanelsChipWidget *chip) override;

private:
    QWidget *m_browser;
    DiscoveredPanelsChipHandlers m_handlers;
};
