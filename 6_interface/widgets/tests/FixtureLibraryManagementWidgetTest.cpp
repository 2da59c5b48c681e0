// The Fixture Library page of the settings screen: its controls and their texts, the layout, the
// check box shown and obeyed only while a project is open (and its state kept across projects),
// the tool button triggering the process-wide pack manager action, and a language change.

#include "widgets/settings/FixtureLibraryManagementWidget.h"

#include "PackPanelsTesting.h"
#include "widgets/settings/FixtureLibraryWidget.h"
#include "widgets/settings/ManageFixturePacksAction.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The process-wide action as the settings screen's page stack provides it: created before the
// page and cleared when it goes.
class LibraryPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        action = std::make_unique<QAction>();
        manageFixturePacksAction = action.get();
    }
    void TearDown() override
    {
        page.reset();
        manageFixturePacksAction = nullptr;
        action.reset();
    }

    FixtureLibraryManagementWidget &makePage()
    {
        page = std::make_unique<FixtureLibraryManagementWidget>(
            nullptr, nullptr, [this] { return projectOpen; }, nullptr);
        page->resize(640, 480);
        return *page;
    }

    // Shows the page anew, so that it reads whether a project is open.
    void reshow()
    {
        page->hide();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 10000));
    }

    bool projectOpen = false;
    std::unique_ptr<QAction> action;
    std::unique_ptr<FixtureLibraryManagementWidget> page;
};

TEST_F(LibraryPageFixture, BuildsTheControlsAboveTheLibraryView)
{
    FixtureLibraryManagementWidget &p = makePage();
    EXPECT_EQ(p.managePacksButton()->defaultAction(), action.get());
    EXPECT_EQ(action->text(), QStringLiteral("Manage Packs..."));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Manage fixture packs"));
    // The button shows the action (Qt drops the trailing dots from a tool button's text).
    EXPECT_EQ(p.managePacksButton()->text(), QStringLiteral("Manage Packs"));
    EXPECT_EQ(p.managePacksButton()->toolTip(), QStringLiteral("Manage fixture packs"));
    EXPECT_EQ(p.hideUnusedCheckBox()->text(), QStringLiteral("Hide unused fixture types"));
    EXPECT_FALSE(p.hideUnusedCheckBox()->isChecked());
    EXPECT_EQ(p.libraryWidget()->parentWidget(), &p);
    EXPECT_FALSE(p.libraryWidget()->unusedTypesHidden());

    auto *pageLayout = qobject_cast<QVBoxLayout *>(p.layout());
    ASSERT_NE(pageLayout, nullptr);
    EXPECT_EQ(pageLayout->contentsMargins(), QMargins());
    ASSERT_EQ(pageLayout->count(), 2);
    auto *controls = qobject_cast<QHBoxLayout *>(pageLayout->itemAt(0)->layout());
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->contentsMargins(), QMargins());
    ASSERT_EQ(controls->count(), 3);
    EXPECT_EQ(controls->itemAt(0)->widget(), p.managePacksButton());
    EXPECT_EQ(controls->itemAt(1)->widget(), p.hideUnusedCheckBox());
    EXPECT_NE(controls->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(controls->stretch(2), 1);
    EXPECT_EQ(pageLayout->itemAt(1)->widget(), p.libraryWidget());
    EXPECT_EQ(pageLayout->stretch(1), 1);
    EXPECT_EQ(p.libraryWidget()->layout()->contentsMargins(), QMargins());
}

TEST_F(LibraryPageFixture, CheckBoxFollowsTheOpenProject)
{
    FixtureLibraryManagementWidget &p = makePage();
    QCheckBox *box = p.hideUnusedCheckBox();

    // Without a project the box is hidden and nothing is hidden.
    reshow();
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(p.libraryWidget()->unusedTypesHidden());

    // With one, checking the box hides the unused types at once.
    projectOpen = true;
    reshow();
    ASSERT_TRUE(box->isVisible());
    const QRect boxArea = box->geometry();
    EXPECT_TRUE(pack_panels_testing::areaDrawn(p, boxArea, true, QStringLiteral("library-page-box-shown")));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(p.libraryWidget()->unusedTypesHidden());

    // The project closes: the box goes, every type is listed, the box stays checked.
    projectOpen = false;
    reshow();
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(pack_panels_testing::areaDrawn(p, boxArea, false, QStringLiteral("library-page-box-hidden")));
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(p.libraryWidget()->unusedTypesHidden());

    // The next project finds the box checked and the unused types hidden again.
    projectOpen = true;
    reshow();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(p.libraryWidget()->unusedTypesHidden());
    box->setChecked(false);
    EXPECT_FALSE(p.libraryWidget()->unusedTypesHidden());
}

TEST_F(LibraryPageFixture, ButtonTriggersThePackManagerAction)
{
    FixtureLibraryManagementWidget &p = makePage();
    reshow();
    QSignalSpy triggered(action.get(), &QAction::triggered);
    QTest::mouseClick(p.managePacksButton(), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(LibraryPageFixture, LanguageChangeSetsTheTextsAgain)
{
    FixtureLibraryManagementWidget &p = makePage();
    action->setText(QString());
    action->setToolTip(QString());
    p.hideUnusedCheckBox()->setText(QString());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&p, &change);
    EXPECT_EQ(action->text(), QStringLiteral("Manage Packs..."));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Manage fixture packs"));
    EXPECT_EQ(p.hideUnusedCheckBox()->text(), QStringLiteral("Hide unused fixture types"));
}

TEST(LibraryPageWithoutAction, BuildsAButtonWithoutAction)
{
    ASSERT_EQ(manageFixturePacksAction, nullptr);
    FixtureLibraryManagementWidget page(nullptr, nullptr, {}, nullptr);
    EXPECT_EQ(page.managePacksButton()->defaultAction(), nullptr);
    EXPECT_EQ(page.hideUnusedCheckBox()->text(), QStringLiteral("Hide unused fixture types"));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 10000));
    EXPECT_FALSE(page.hideUnusedCheckBox()->isVisible());
    EXPECT_FALSE(page.libraryWidget()->unusedTypesHidden());
}

} // namespace
