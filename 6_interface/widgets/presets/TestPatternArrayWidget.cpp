/*
 * Keeps a row of buttons in step with an item model, slot n showing column 0 of row n. The model's
 * signals lead to rebuild, updateRows, insertRows or removeRows, which open or drop slots and pass
 * the affected rows still present to updateButton. The current and indicated patterns are
 * remembered as types, while m_currentButton caches the button of the current one and has to be
 * cleared before that button goes.
 */
#include "widgets/presets/TestPatternArrayWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QSignalBlocker>

#include <algorithm>

TestPatternButton::TestPatternButton(QWidget *parent) : CornerIndicatorButton(parent)
{
    setFixedWidth(int(dpiScaled(120)));
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
}

TestPatternArrayWidget::TestPatternArrayWidget(QWidget *parent) : TestPatternArrayBase(parent)
{
    // In width the array takes its size hint as the minimum and any extra space; in height it
    // never grows past the hint.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
}

void TestPatternArrayWidget::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    // The stored handles cut the connections to the former model, so its later signals no longer
    // change the buttons.
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (!model)
        return;
    m_modelConnections = {
        connect(model, &QAbstractItemModel::modelReset, this, &TestPatternArrayWidget::rebuild),
        connect(model, &QAbstractItemModel::dataChanged, this, &TestPatternArrayWidget::updateRows),
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { insertRows(first, last); }),
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { removeRows(first, last); }),
    };
    rebuild();
}

// Leaves a null slot behind: the caller must shrink or erase the array afterwards, as rebuild and
// removeRows do. An already empty slot is ignored.
void TestPatternArrayWidget::dropButton(unsigned slot)
{
    TestPatternButton *button = widget(slot);
    if (!button)
        return;
    // Runs while the button is still whole, so that m_currentButton is cleared before the
    // deletion.
    widgetAboutToBeRemoved(button);
    widgets[slot] = nullptr;
    // Later: the button may be the one whose click led here, still inside its own event.
    layout->removeWidget(button);
    button->hide();
    // The button lives on until the event loop deletes it; without this a late click would still
    // be reported as a selection.
    disconnect(button, nullptr, this, nullptr);
    button->deleteLater();
}

void TestPatternArrayWidget::rebuild()
{
    const unsigned rows = m_model ? unsigned(std::max(m_model->rowCount(), 0)) : 0u;
    const size_t previous = widgets.size();
    // Surplus buttons go through dropButton to get its deferred deletion. With five buttons and
    // three rows, slots 3 and 4 are dropped, then the array is cut to three. Buttons that remain
    // are reused and refilled below.
    if (rows < count()) {
        for (unsigned slot = rows; slot < count(); ++slot)
            dropButton(slot);
        widgets.resize(rows);
        updateVisibility(previous);
    } else {
        resize(rows);
    }
    if (!m_model)
        return;
    for (unsigned row = 0; row < rows; ++row)
        updateButton(m_model->index(int(row), 0));
}

void TestPatternArrayWidget::updateRows(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!m_model)
        return;
    // Whichever columns changed, the button is refilled from column 0, the one it shows.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        updateButton(m_model->index(row, 0));
}

void TestPatternArrayWidget::insertRows(int first, int last)
{
    if (first < 0 || last < first)
        return;
    // Unlike a resize, an insertion never changes the visibility.
    const unsigned added = unsigned(last - first + 1);
    // A first row past the end is clamped, so the new slots are appended.
    const unsigned position = std::min(unsigned(first), count());
    // Null slots are opened first and then filled. Inserting rows 1 to 2 into three buttons moves
    // the old slots 1 and 2 to 3 and 4, keeping slot and row numbers equal.
    widgets.insert(widgets.begin() + std::ptrdiff_t(position), added, nullptr);
    for (unsigned slot = position; slot < position + added; ++slot)
        createWidget(slot);
    if (m_model) {
        for (int row = first; row <= last; ++row)
            updateButton(m_model->index(row, 0));
    }
}

void TestPatternArrayWidget::removeRows(int first, int last)
{
    if (first < 0 || last < first || unsigned(first) >= count())
        return;
    // Nor does a removal, even of the last row.
    const unsigned end = std::min(unsigned(last) + 1, count());
    // All buttons are dropped before the erase, so slot numbers stay valid during the loop.
    // Removing rows 1 to 2 of five empties slots 1 and 2, and the erase then moves old slot 3 to
    // 1.
    for (unsigned slot = unsigned(first); slot < end; ++slot)
        dropButton(slot);
    widgets.erase(widgets.begin() + first, widgets.begin() + std::ptrdiff_t(end));
}

void TestPatternArrayWidget::updateButton(const QModelIndex &index)
{
    TestPatternButton *button = index.isValid() ? widget(unsigned(index.row())) : nullptr;
    if (!button)
        return;
    button->setText(index.data(Qt::DisplayRole).toString());
    const QVariant icon = index.data(Qt::DecorationRole);
    // A decoration that does not convert to an icon clears the previous picture, since the button
    // may have shown another row's data.
    button->setIcon(icon.canConvert<QIcon>() ? icon.value<QIcon>() : QIcon());
    button->setEnabled(index.flags().testFlag(Qt::ItemIsEnabled));
    bool converts = false;
    const uint type = index.data(TypeRole).toUInt(&converts);
    // Data that does not convert to a number counts as type 0.
    button->setTestPatternType(TestPatternType(converts ? type : 0u));
    const bool current = button->testPatternType() == m_current;
    if (current) {
        m_currentButton = button;
    } else if (button == m_currentButton) {
        // The row now holds another pattern: its button is no longer the current one.
        m_currentButton = nullptr;
        const QSignalBlocker blocker(button);
        button->setChecked(false);
    }
    button->setAutoRaise(!current);
}

void TestPatternArrayWidget::setCurrentChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    // Without a current button just the flag is kept; setCurrentTestPattern applies it to the next
    // one. The blocker keeps this programmatic change from being signalled as a toggle.
    if (m_currentButton) {
        const QSignalBlocker blocker(m_currentButton);
        m_currentButton->setChecked(checked);
    }
}

void TestPatternArrayWidget::setCurrentTestPattern(TestPatternType type)
{
    if (type == m_current)
        return;
    if (m_currentButton) {
        const QSignalBlocker blocker(m_currentButton);
        m_currentButton->setChecked(false);
        m_currentButton->setAutoRaise(true);
    }
    m_current = type;
    // Null when no button has the type; updateButton sets the pointer if such a row appears later.
    m_currentButton = buttonFor(type);
    if (m_currentButton) {
        m_currentButton->setAutoRaise(false);
        m_currentButton->setChecked(m_checked);
    }
}

void TestPatternArrayWidget::setIndicatedTestPattern(TestPatternType type)
{
    if (type == m_indicated)
        return;
    // The old button is looked up by type, so this must come before m_indicated changes.
    if (TestPatternButton *old = buttonFor(m_indicated)) {
        const QSignalBlocker blocker(old);
        old->setLit(false);
    }
    m_indicated = type;
    if (TestPatternButton *now = buttonFor(type))
        now->setLit(true);
}

TestPatternButton *TestPatternArrayWidget::buttonFor(TestPatternType type) const
{
    return findWidget([type](const TestPatternButton &button) { return button.testPatternType() == type; });
}

void TestPatternArrayWidget::widgetAdded(TestPatternButton *button)
{
    button->setCheckable(true);
    button->setIconSize(QSize(int(dpiScaled(64)), int(dpiScaled(36))));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The type is read when the click arrives, not when connecting, because updateButton can give
    // the button another type later.
    connect(button, &CornerIndicatorButton::singleClicked, this,
            [this, button] { emit testPatternSelected(button->testPatternType()); });
    connect(button, &CornerIndicatorButton::doubleClicked, this,
            [this, button] { emit testPatternActivated(button->testPatternType()); });
}

void TestPatternArrayWidget::widgetAboutToBeRemoved(TestPatternButton *button)
{
    if (button == m_currentButton)
        m_currentButton = nullptr;
}
