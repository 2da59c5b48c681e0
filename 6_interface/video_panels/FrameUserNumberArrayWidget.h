#pragma once
// The picker of a stored frame's user number: a grid of ten columns of small checkable buttons,
// one per row of a bound item model (row r is user number r + 1). The button of the current
// number is checked and never disabled; a number that another frame holds is disabled and names
// that frame in its tool tip, shown as plain text whatever the name holds. Pressing a button
// emits userNumberSelected with its number. The grid hides itself while it has no buttons.
// Main thread only.

#include "widgets/project/WidgetArray.h"

#include "vortan_widgets/FlowingGridLayout.h"

#include <QPointer>
#include <QToolButton>

class QAbstractItemModel;
class QModelIndex;

// One number of the grid, as wide as "00" plus a margin each side.
class UserNumberButton : public QToolButton
{
    Q_OBJECT

public:
    explicit UserNumberButton(QWidget *parent);

    // All bits set until a number is given.
    uint userNumber() const { return m_userNumber; }
    // Stores the number and shows it in decimal.
    void setUserNumber(uint number);

private:
    uint m_userNumber = ~0u;
};

using FrameUserNumberArrayBase = WidgetArray<UserNumberButton, FlowingGridLayout, QWidget>;

class FrameUserNumberArrayWidget : public FrameUserNumberArrayBase
{
    Q_OBJECT

public:
    explicit FrameUserNumberArrayWidget(QWidget *parent);

    QAbstractItemModel *model() const { return m_model; }
    // Binds the model (not owned) and rebuilds the buttons from it; none keeps the buttons.
    void setModel(QAbstractItemModel *model);

    int currentUserNumber() const { return m_currentUserNumber; }
    // Marks the button of the number and unmarks the one marked before; a number no button has
    // leaves every button unmarked.
    void setCurrentUserNumber(int number);

    // The first button in slot order showing the number, or none.
    UserNumberButton *buttonForUserNumber(int number) const;
    UserNumberButton *currentButton() const { return m_currentButton; }

signals:
    void userNumberSelected(uint userNumber);

protected:
    void widgetAdded(UserNumberButton *button) override;
    void widgetAboutToBeRemoved(UserNumberButton *button) override;

private:
    void onModelReset();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void updateButton(int row);
    void updateButtonQuietly(UserNumberButton *button);

    QPointer<QAbstractItemModel> m_model;
    UserNumberButton *m_currentButton = nullptr;
    qint32 m_currentUserNumber = -1;
};
