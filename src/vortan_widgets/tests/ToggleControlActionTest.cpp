/*
 * Checks which kinds are checkable, then clicks the button that a slide switch makes in a shown
 * tool bar. The click has to check the action and emit toggled(true) exactly once.
 */
#include "vortan_widgets/ToggleControlAction.h"

#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <gtest/gtest.h>

TEST(ToggleControlActionTest, CheckableByKindAndItsWidgetCarriesTheName)
{
    for (int kind : {0, 1, 2}) {
        ToggleControlAction action(kind, nullptr);
        EXPECT_EQ(action.kind(), kind);
        EXPECT_EQ(action.isCheckable(), kind != 0) << kind;
    }

    QToolBar bar;
    // Declared after the bar, its parent, so that it is destroyed first and not deleted by the
    // bar.
    ToggleControlAction action(ToggleControlAction::SlideSwitch, &bar);
    // The name must be set before addAction, since createWidget copies it when the tool bar asks
    // for its widget.
    action.setObjectName(QStringLiteral("scalingToggle"));
    action.setText(QStringLiteral("Enable"));
    bar.addAction(&action);
    bar.show();
    auto *button = bar.findChild<QToolButton *>(QStringLiteral("scalingToggle"));
    ASSERT_NE(button, nullptr);
    QSignalSpy toggled(&action, &QAction::toggled);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(action.isChecked());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    // The widget follows the action.
    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
}
