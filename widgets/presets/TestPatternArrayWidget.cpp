/*
 * Mirrors the rows of an item model as test pattern buttons and marks the current and the
 * indicated one. Model signals lead to rebuild, which fits the number of buttons, refills each
 * from its row and then calls updateMarks. The setters only record a type or flag and call
 * updateMarks, so they also work before the model has a matching row. Clicks come back out as
 * signals carrying the button's type.
 */
#include "widgets/presets/TestPatternArrayWidget.h"

#include "widgets/presets/ThumbnailButtons.h"

#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <algorithm>

TestPatternButton::TestPatternButton(QWidget *parent) : CornerIndicatorButton(parent)
{
    const int margin = int(dpiScaled(4));
    setContentsMargins(margin, margin, margin, margin);
}

TestPatternArrayWidget::TestPatternArrayWidget(QWidget *parent) : TestPatternArrayBase(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
}

void TestPatternArrayWidget::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    // The old model may live on, so its connections are cut; otherwise its changes would still
    // rebuild from the new model.
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (!model)
        return;
    const auto rebuildAll = [this] { rebuild(); };
    m_modelConnections = {
        connect(model, &QAbstractItemModel::modelReset, this, rebuildAll),
        connect(model, &QAbstractItemModel::dataChanged, this, rebuildAll),
        connect(model, &QAbstractItemModel::rowsInserted, this, rebuildAll),
        connect(model, &QAbstractItemModel::rowsRemoved, this, rebuildAll),
        connect(model, &QAbstractItemModel::rowsMoved, this, rebuildAll),
        connect(model, &QAbstractItemModel::layoutChanged, this, rebuildAll),
    };
    rebuild();
}

void TestPatternArrayWidget::rebuild()
{
    // The guarded pointer turns null when the model is destroyed, hence the test on each rebuild.
    if (!m_model) {
        resize(0);
        return;
    }
    const int rows = std::max(m_model->rowCount(), 0);
    // This is the resize of WidgetArray, which takes a number of widgets, not a size in pixels.
    // Going from 5 rows to 3 deletes the last two buttons and keeps the first three, so every
    // property must be set again below.
    resize(unsigned(rows));
    for (int row = 0; row < rows; ++row) {
        TestPatternButton *button = widget(unsigned(row));
        const QModelIndex index = m_model->index(row, 0);
        button->setText(index.data(Qt::DisplayRole).toString());
        button->setToolTip(index.data(Qt::ToolTipRole).toString());
        const QVariant icon = index.data(Qt::DecorationRole);
        // A row without a usable icon gets an empty one, since a reused button may still hold
        // another row's icon.
        button->setIcon(icon.canConvert<QIcon>() ? icon.value<QIcon>() : QIcon());
        button->setEnabled(index.flags().testFlag(Qt::ItemIsEnabled));
        button->setTestPatternType(TestPatternType(index.data(TypeRole).toUInt()));
    }
    // Comes last because the marks are found through the types just assigned.
    updateMarks();
}

void TestPatternArrayWidget::setCurrentTestPattern(TestPatternType type)
{
    m_current = type;
    updateMarks();
}

void TestPatternArrayWidget::setIndicatedTestPattern(TestPatternType type)
{
    m_indicated = type;
    updateMarks();
}

void TestPatternArrayWidget::setCurrentChecked(bool checked)
{
    m_currentChecked = checked;
    updateMarks();
}

TestPatternButton *TestPatternArrayWidget::buttonOf(TestPatternType type) const
{
    return findWidget([type](const TestPatternButton &button) { return button.testPatternType() == type; });
}

void TestPatternArrayWidget::widgetAdded(TestPatternButton *button)
{
    setUpThumbnailButton(button);
    // The type is read at the time of the click, not captured, because rebuild can give the same
    // button another type.
    connect(button, &CornerIndicatorButton::singleClicked, this,
            [this, button] { emit testPatternSelected(button->testPatternType()); });
    connect(button, &CornerIndicatorButton::doubleClicked, this,
            [this, button] { emit testPatternActivated(button->testPatternType()); });
}

void TestPatternArrayWidget::updateMarks()
{
    TestPatternButton *current = buttonOf(m_current);
    TestPatternButton *indicated = buttonOf(m_indicated);
    for (TestPatternButton *button : widgets) {
        if (!button)
            continue;
        // Buttons are compared by pointer, so if two rows share a type only the one found by
        // buttonOf is marked. With no match the pointer is null and no button is checked.
        button->setChecked(button == current);
        button->setAutoRaise(button != current);
        button->setLit(button == indicated && m_currentChecked);
    }
}
