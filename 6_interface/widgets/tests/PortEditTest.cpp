// The remote management port editor: its value with and without the override, the signals of the
// owner's setter and of the operator's edits, and the focus of the editor as a whole.

#include "widgets/settings/PortEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using DirectConnect::PortEdit;

// A fresh editor is in a state of its own: the box is unticked, yet the spin box is enabled at
// 1024. After setPort(std::nullopt) the box is unticked too, but the spin box is disabled and
// shows 37564.
TEST(PortEdit, StartsEditableAtTheLowestPortWithoutOverride)
{
    PortEdit edit;
    EXPECT_FALSE(edit.overrideBox()->isChecked());
    EXPECT_TRUE(edit.spinBox()->isEnabled());
    EXPECT_EQ(edit.spinBox()->value(), 1024);
    EXPECT_EQ(edit.port(), std::nullopt);
    EXPECT_EQ(edit.overrideBox()->text(), "Override");
    EXPECT_EQ(edit.spinBox()->toolTip(), "Port value below 1024 is invalid.");
}

TEST(PortEdit, SetPortShowsTheValueAndSignalsOnlyAChange)
{
    PortEdit edit;
    QSignalSpy changed(&edit, &PortEdit::portChanged);
    edit.setPort(quint16(40000));
    EXPECT_TRUE(edit.overrideBox()->isChecked());
    EXPECT_TRUE(edit.spinBox()->isEnabled());
    EXPECT_EQ(edit.spinBox()->value(), 40000);
    EXPECT_EQ(edit.port(), std::optional<quint16>(40000));
    EXPECT_EQ(changed.count(), 1);
    // Setting the same port again must stay silent, so the count rises only with 40001 and then
    // with the removal of the port.
    edit.setPort(quint16(40000));
    EXPECT_EQ(changed.count(), 1);
    edit.setPort(quint16(40001));
    EXPECT_EQ(changed.count(), 2);

    edit.setPort(std::nullopt);
    EXPECT_FALSE(edit.overrideBox()->isChecked());
    EXPECT_FALSE(edit.spinBox()->isEnabled());
    // The number shown without an override is for display only; port() still returns nullopt, so
    // callers must not read the spin box for the value.
    EXPECT_EQ(edit.spinBox()->value(), 37564);
    EXPECT_EQ(edit.port(), std::nullopt);
    EXPECT_EQ(changed.count(), 3);
    edit.setPort(std::nullopt);
    EXPECT_EQ(changed.count(), 3);
    // The children's own signals stay blocked during the setter only.
    EXPECT_FALSE(edit.spinBox()->signalsBlocked());
    EXPECT_FALSE(edit.overrideBox()->signalsBlocked());
}

TEST(PortEdit, TheOverrideSwitchGivesAndTakesTheValue)
{
    PortEdit edit;
    edit.show();
    edit.setPort(quint16(40000));
    // The spy is made after setPort(), so it counts the two clicks alone.
    QSignalSpy changed(&edit, &PortEdit::portChanged);
    QTest::mouseClick(edit.overrideBox(), Qt::LeftButton);
    EXPECT_EQ(edit.port(), std::nullopt);
    EXPECT_EQ(edit.spinBox()->value(), 37564);
    EXPECT_FALSE(edit.spinBox()->isEnabled());
    EXPECT_EQ(changed.count(), 1);

    QTest::mouseClick(edit.overrideBox(), Qt::LeftButton);
    EXPECT_TRUE(edit.spinBox()->isEnabled());
    // The earlier 40000 is not remembered: ticking the box again takes over the 37564 on display.
    EXPECT_EQ(edit.port(), std::optional<quint16>(37564));
    EXPECT_EQ(changed.count(), 2);
}

TEST(PortEdit, TypedPortsStayInTheRange)
{
    // A number below the range is refused at Return (the previous value stays); a digit that
    // would leave the range is not taken.
    struct Case
    {
        const char *typed;
        int shown;
    };
    // For "65536" the digits 6, 5, 5 and 3 are taken, the last 6 would make 65536 and is dropped,
    // and Return commits 6553. For "40000" the steps 4, 40 and 400 lie below 1024 and must still
    // be accepted while typing.
    const Case cases[] = {
        {"1023", 2000}, {"1024", 1024}, {"65535", 65535}, {"65536", 6553}, {"40000", 40000},
    };
    for (const Case &c : cases) {
        PortEdit edit;
        edit.show();
        edit.setPort(quint16(2000));
        QLineEdit *line = edit.spinBox()->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        edit.spinBox()->setFocus();
        // The typed digits replace the selected 2000; without the selection they would be added to
        // it.
        line->selectAll();
        QTest::keyClicks(line, QString::fromLatin1(c.typed));
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(edit.spinBox()->value(), c.shown) << c.typed;
        EXPECT_EQ(edit.port(), std::optional<quint16>(quint16(c.shown))) << c.typed;
        EXPECT_GE(edit.spinBox()->value(), PortEdit::LowestPort);
        EXPECT_LE(edit.spinBox()->value(), PortEdit::HighestPort);
    }
}

TEST(PortEdit, EditingFinishesWhenTheFocusLeavesTheEditor)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new PortEdit(&window);
    auto *outside = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(outside);
    window.show();
    window.activateWindow();
    // Qt gives keyboard focus only within an active window, so the focus steps below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    edit->setPort(quint16(40000));
    QSignalSpy finished(edit, &PortEdit::editingFinished);

    edit->spinBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(edit->spinBox()->hasFocus(), 10000);
    edit->overrideBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(edit->overrideBox()->hasFocus(), 10000);
    // A spin box reports the end of editing whenever it loses focus, so passing its signal
    // straight on would already count one here. Moving between the editor's own children must
    // count none.
    EXPECT_EQ(finished.count(), 0);
    outside->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(outside->hasFocus(), 10000);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
