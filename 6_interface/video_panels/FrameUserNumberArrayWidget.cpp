/*
 * Keeps one numbered button per row of a bound model and tracks which of them is marked. The
 * reset, change and insert slots first bring the buttons in line with the rows where needed, then
 * pass the affected rows to updateButton, which derives a button's number, mark, enabled state and
 * tip. A change of the current number runs through the same updateButton, for the old button and
 * then the new one. The marked button is cached in m_currentButton, which is cleared before that
 * button goes away.
 */
#include "video_panels/FrameUserNumberArrayWidget.h"

#include "models/FrameUserNumberModel.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QSignalBlocker>
#include <QTextDocument>

#include <algorithm>

UserNumberButton::UserNumberButton(QWidget *parent) : QToolButton(parent)
{
    setFixedWidth(int(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("00")) + 2 * dpiScaled(3)));
}

void UserNumberButton::setUserNumber(uint number)
{
    m_userNumber = number;
    setText(QString::number(number));
}

FrameUserNumberArrayWidget::FrameUserNumberArrayWidget(QWidget *parent) : FrameUserNumberArrayBase(parent)
{
    layout->setColumnCount(10);
    const int margin = int(dpiScaled(4));
    setContentsMargins(margin, margin, margin, margin);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
}

void FrameUserNumberArrayWidget::setModel(QAbstractItemModel *model)
{
    // Binding the same model again must stop here, or its signals would be connected twice.
    if (model == m_model)
        return;
    // The old model may live on after the switch; still connected, it would go on changing a grid
    // that now shows another model.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &FrameUserNumberArrayWidget::onModelReset);
    connect(model, &QAbstractItemModel::dataChanged, this, &FrameUserNumberArrayWidget::onDataChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FrameUserNumberArrayWidget::onRowsInserted);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FrameUserNumberArrayWidget::onRowsRemoved);
    onModelReset();
}

void FrameUserNumberArrayWidget::setCurrentUserNumber(int number)
{
    if (number == m_currentUserNumber)
        return;
    // Stored before either button is updated, because updateButton compares against it. Going from
    // 3 to 7, button 3 is updated while the current number is already 7, so it loses its mark.
    m_currentUserNumber = number;
    if (m_currentButton)
        updateButtonQuietly(m_currentButton);
    m_currentButton = buttonForUserNumber(number);
    if (m_currentButton)
        updateButtonQuietly(m_currentButton);
}

UserNumberButton *FrameUserNumberArrayWidget::buttonForUserNumber(int number) const
{
    // Without this check -1, the value for no current number, would convert to all bits set and
    // match a button that has no number yet.
    if (number < 0)
        return nullptr;
    return findWidget([number](const UserNumberButton &button) { return button.userNumber() == uint(number); });
}

void FrameUserNumberArrayWidget::widgetAdded(UserNumberButton *button)
{
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The number is read when the button is pressed, not when it is connected, since updateButton
    // may number it later.
    connect(button, &QAbstractButton::pressed, this, [this, button] { emit userNumberSelected(button->userNumber()); });
}

void FrameUserNumberArrayWidget::widgetAboutToBeRemoved(UserNumberButton *button)
{
    // The cached pointer is a raw one, so setCurrentUserNumber would otherwise update a destroyed
    // button.
    if (button == m_currentButton)
        m_currentButton = nullptr;
}

void FrameUserNumberArrayWidget::onModelReset()
{
    // The guarded pointer turns null when the model is destroyed.
    if (!m_model) {
        resize(0);
        return;
    }
    const int rows = std::max(m_model->rowCount(), 0);
    resize(unsigned(rows));
    for (int row = 0; row < rows; ++row)
        updateButton(row);
}

void FrameUserNumberArrayWidget::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (topLeft.parent().isValid())
        return;
    // Rows past the last button do no harm: updateButton finds no widget for them and returns.
    for (int row = std::max(topLeft.row(), 0); row <= bottomRight.row(); ++row)
        updateButton(row);
}

void FrameUserNumberArrayWidget::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first < 0 || last < first)
        return;
    insertWidgets(first, last);
    for (int row = first; row <= last; ++row)
        updateButton(row);
}

void FrameUserNumberArrayWidget::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first < 0 || last < first || unsigned(first) >= count())
        return;
    removeWidgets(first, last);
    // The grid leaves the cells of destroyed buttons empty until it is placed again.
    layout->setColumnCount(layout->columnCount());
}

void FrameUserNumberArrayWidget::updateButton(int row)
{
    if (!m_model || row < 0)
        return;
    UserNumberButton *button = widget(unsigned(row));
    if (!button)
        return;
    const QModelIndex index = m_model->index(row, 0);
    button->setText(index.data(Qt::DisplayRole).toString());
    button->setEnabled(index.flags().testFlag(Qt::ItemIsEnabled));
    const int number = rowToFrameUserNumber(row);
    button->setUserNumber(uint(number));
    // The current number is handled before the in-use test, so its button stays enabled even if
    // the model reports the number as taken. Caching the button here also covers a number that was
    // set before its button existed.
    if (number == m_currentUserNumber) {
        button->setChecked(true);
        button->setAutoRaise(false);
        button->setEnabled(true);
        button->setToolTip(QString());
        m_currentButton = button;
        return;
    }
    button->setChecked(false);
    button->setAutoRaise(true);
    button->setEnabled(!index.data(ItemModels::FrameUserNumberModel::InUseRole).toBool());
    // The tip holds a frame's name as typed; as rich text it shows tags as typed, not rendered.
    const QString tip = index.data(Qt::ToolTipRole).toString();
    button->setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal));
}

void FrameUserNumberArrayWidget::updateButtonQuietly(UserNumberButton *button)
{
    // Updated from its own slot, which is the row of its number while the model only resets; after
    // rows were removed above it, the number's row would be another button's.
    const auto slot = std::find(widgets.begin(), widgets.end(), button);
    if (slot == widgets.end())
        return;
    // Changing the checked state emits toggled, which listeners should not take for a user's
    // choice.
    const QSignalBlocker blocker(button);
    updateButton(int(slot - widgets.begin()));
}
