#pragma once
// The catalogue of test patterns as a flowing grid of buttons, one TestPatternButton per row of
// an item model (its display text, decoration and Qt::UserRole + 1, the TestPatternType as an
// int). The current pattern's button is flat (not raised); the indicated pattern's button lights
// its corner LED while the current-checked flag is set (the pattern is on the output). A click
// reports testPatternSelected; a double click testPatternActivated (after the click's
// testPatternSelected). The buttons are built again on every change of the model; the
// checkerboard option is recorded only. The model is not owned and held by a guarded pointer.
// Main thread only.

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

    void setCurrentTestPattern(TestPatternType type);
    void setIndicatedTestPattern(TestPatternType type);
    void setCurrentChecked(bool checked);
    TestPatternType currentTestPattern() const { return m_current; }
    TestPatternType indicatedTestPattern() const { return m_indicated; }
    bool isCurrentChecked() const { return m_currentChecked; }

    void setCheckerboard(bool on) { m_checkerboard = on; }
    bool checkerboard() const { return m_checkerboard; }

    // The first button of the type, or none.
    TestPatternButton *buttonOf(TestPatternType type) const;

signals:
    void testPatternSelected(TestPatternType type);
    void testPatternActivated(TestPatternType type);

protected:
    void widgetAdded(TestPatternButton *button) override;

private:
    void rebuild();
    void updateMarks();

    QPointer<QAbstractItemModel> m_model;
    std::vector<QMetaObject::Connection> m_modelConnections;
    TestPatternType m_current = TestPatternType(0);
    TestPatternType m_indicated = TestPatternType(0);
    bool m_currentChecked = false;
    bool m_checkerboard = false;
};
