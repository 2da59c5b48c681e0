#pragma once
// The unit's test patterns as a wrapping row of picture buttons, one TestPatternButton per row of
// an item model (display text, decoration, Qt::UserRole + 1 the TestPatternType, enabled by the
// row's ItemIsEnabled), following the model's resets, changes, insertions and removals. The
// current pattern's button is the only one not auto-raised and shows checked while the current
// flag is set; the indicated pattern's button lights its corner LED. A click reports
// testPatternSelected, a double click testPatternActivated (between the two releases' clicks).
// Only a resize of the whole array hides an empty widget or shows it again; rows removed one by
// one leave it visible. The model is not owned and held by a guarded pointer. Main thread only.

#include "widgets/labels/CornerIndicatorButton.h"
#include "widgets/presets/ArrayFlowLayout.h"
#include "widgets/project/WidgetArray.h"

#include "zentavo_objects/TestPatternType.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

class QAbstractItemModel;

class TestPatternButton : public CornerIndicatorButton
{
    Q_OBJECT

public:
    explicit TestPatternButton(QWidget *parent);

    TestPatternType testPatternType() const { return m_type; }
    void setTestPatternType(TestPatternType type) { m_type = type; }

private:
    TestPatternType m_type = TestPatternType(0);
};

using TestPatternArrayBase = WidgetArray<TestPatternButton, ArrayFlowLayout, QWidget>;

class TestPatternArrayWidget : public TestPatternArrayBase
{
    Q_OBJECT

public:
    static constexpr int TypeRole = Qt::UserRole + 1;

    explicit TestPatternArrayWidget(QWidget *parent = nullptr);

    // Nothing for the bound model; null keeps the buttons as they are.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }

    void setCurrentChecked(bool checked);
    void setCurrentTestPattern(TestPatternType type);
    void setIndicatedTestPattern(TestPatternType type);
    TestPatternType currentTestPattern() const { return m_current; }
    TestPatternType indicatedTestPattern() const { return m_indicated; }
    bool isCurrentChecked() const { return m_checked; }
    TestPatternButton *currentButton() const { return m_currentButton; }

    // The first button of the pattern in index order, or none.
    TestPatternButton *buttonFor(TestPatternType type) const;

signals:
    void testPatternSelected(TestPatternType type);
    void testPatternActivated(TestPatternType type);

protected:
    void widgetAdded(TestPatternButton *button) override;
    void widgetAboutToBeRemoved(TestPatternButton *button) override;

private:
    void rebuild();
    void updateRows(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void updateButton(const QModelIndex &index);
    // Takes the button out of its slot and the layout and deletes it once control returns to the
    // event loop.
    void dropButton(unsigned slot);

    QPointer<QAbstractItemModel> m_model;
    std::vector<QMetaObject::Connection> m_modelConnections;
    TestPatternButton *m_currentButton = nullptr;
    bool m_checked = false;
    TestPatternType m_current = TestPatternType(0);
    TestPatternType m_indicated = TestPatternType(0);
};
