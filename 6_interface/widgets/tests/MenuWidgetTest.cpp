// The menu widget in a shown window: pushing and popping pages, Back and Escape on the first page
// with rootBack off and on, pages that were never added, the button column following the page on
// show (hidden and removed actions; the new buttons alone and in place at once; the menu's size
// following the column while hidden), and the settings heading checked on a grab.
#include "widgets/menu/MenuWidget.h"
#include "widgets/menu/SettingsHeaderLabel.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

namespace menu_widget_test {

QWidget *pageWith(const QStringList &actionTexts)
{
    auto *page = new QWidget;
    for (const QString &text : actionTexts)
        page->addAction(new QAction(text, page));
    return page;
}

// The parent notes the Escape presses that reach it.
class Parent : public QWidget
{
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

class MenuWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&parent);
        layout->addWidget(menu);
        menu->addPage(root);
        menu->addPage(settings);
        menu->addPage(network);
        parent.resize(640, 400);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        menu->setFocus();
    }

    // The texts of the visible buttons of the column, top to bottom.
    QString buttons() const
    {
        QStringList texts;
        for (QToolButton *button : menu->toolBar()->actionButtons())
            if (button->isVisibleTo(menu))
                texts << button->text();
        return texts.join(QLatin1Char(','));
    }
    QString state() const
    {
        QStringList pages;
        for (QWidget *page : menu->history())
            pages << page->objectName();
        return QStringLiteral("%1 [%2] back %3 | %4")
            .arg(menu->currentPage()->objectName(), pages.join(QLatin1Char(',')),
                 menu->backButton()->isVisibleTo(menu) ? QStringLiteral("shown") : QStringLiteral("hidden"), buttons());
    }

    Parent parent;
    MenuWidget *menu = new MenuWidget;
    QWidget *root = named(pageWith({"Open", "Settings"}), "root");
    QWidget *settings = named(pageWith({"Network", "Display"}), "settings");
    QWidget *network = named(pageWith({"Address"}), "network");

private:
    static QWidget *named(QWidget *page, const char *name)
    {
        page->setObjectName(QLatin1String(name));
        return page;
    }
};

TEST_F(MenuWidgetTest, PushAndPopFollowTheHistory)
{
    EXPECT_EQ(menu->backButton()->objectName(), QStringLiteral("backButton"));
    EXPECT_EQ(menu->backButton()->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(state(), QStringLiteral("root [] back hidden | Open,Settings"));
    menu->setRootPage(root);
    EXPECT_EQ(state(), QStringLiteral("root [root] back hidden | Open,Settings"));
    menu->pushPage(settings);
    EXPECT_EQ(state(), QStringLiteral("settings [root,settings] back shown | Network,Display"));
    menu->pushPage(network);
    EXPECT_EQ(state(), QStringLiteral("network [root,settings,network] back shown | Address"));
    QTest::mouseClick(menu->backButton(), Qt::LeftButton);
    EXPECT_EQ(state(), QStringLiteral("settings [root,settings] back shown | Network,Display"));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(state(), QStringLiteral("root [root] back hidden | Open,Settings"));
    menu->popPage();
    EXPECT_EQ(state(), QStringLiteral("root [root] back hidden | Open,Settings"));
    EXPECT_EQ(parent.escapes, 0);

    // A root page again clears the history.
    menu->pushPage(settings);
    menu->setRootPage(network);
    EXPECT_EQ(state(), QStringLiteral("network [network] back hidden | Address"));
}

TEST_F(MenuWidgetTest, OnTheFirstPageEscapeGoesToTheParentUnlessRootBackIsSet)
{
    QSignalSpy backPressed(menu, &MenuWidget::backPressed);
    menu->setRootPage(root);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_EQ(parent.escapes, 1);
    EXPECT_EQ(backPressed.count(), 0);

    menu->setRootBack(true);
    EXPECT_EQ(state(), QStringLiteral("root [root] back shown | Open,Settings"));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::mouseClick(menu->backButton(), Qt::LeftButton);
    EXPECT_EQ(backPressed.count(), 2);
    EXPECT_EQ(parent.escapes, 1);
    EXPECT_EQ(state(), QStringLiteral("root [root] back shown | Open,Settings"));

    menu->setRootBack(false);
    EXPECT_EQ(state(), QStringLiteral("root [root] back hidden | Open,Settings"));
}

TEST_F(MenuWidgetTest, APageThatWasNeverAddedChangesNothing)
{
    menu->setRootPage(root);
    QWidget stranger;
    menu->pushPage(&stranger);
    menu->setRootPage(&stranger);
    menu->pushPage(nullptr);
    EXPECT_EQ(state(), QStringLiteral("root [root] back hidden | Open,Settings"));
}

TEST_F(MenuWidgetTest, TheColumnFollowsTheActionsOfThePageOnShow)
{
    menu->setRootPage(root);
    QAction *open = root->actions().at(0);
    open->setVisible(false);
    EXPECT_EQ(buttons(), QStringLiteral("Settings"));
    open->setVisible(true);
    EXPECT_EQ(buttons(), QStringLiteral("Open,Settings"));
    root->removeAction(open);
    EXPECT_EQ(buttons(), QStringLiteral("Settings"));
    root->addAction(new QAction(QStringLiteral("Import"), root));
    EXPECT_EQ(buttons(), QStringLiteral("Settings,Import"));
    delete root->actions().at(0);
    EXPECT_EQ(buttons(), QStringLiteral("Import"));
    // A page not on show changes nothing here.
    settings->addAction(new QAction(QStringLiteral("Time"), settings));
    EXPECT_EQ(buttons(), QStringLiteral("Import"));
    menu->pushPage(settings);
    EXPECT_EQ(buttons(), QStringLiteral("Network,Display,Time"));

    // A button runs its action and has the column's icon size.
    QSignalSpy triggered(settings->actions().at(1), &QAction::triggered);
    QTest::mouseClick(menu->toolBar()->actionButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    const int side = menu->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, menu);
    EXPECT_EQ(menu->toolBar()->actionButtons().at(0)->iconSize(), QSize(side, side));
    EXPECT_EQ(menu->toolBar()->actionButtons().at(0)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

// The buttons of the column that show, top to bottom, each marked where it is not below the one
// before, within the column and as wide as it asks: what a paint of the column draws now.
std::string shownButtons(const MenuToolBar *column)
{
    QStringList texts;
    QRect above;
    for (const QToolButton *button : column->findChildren<QToolButton *>()) {
        if (!button->isVisibleTo(column))
            continue;
        const bool placed = button->y() > above.bottom() && column->rect().contains(button->geometry()) &&
            button->width() >= button->sizeHint().width();
        texts << button->text() + (placed ? QString() : QStringLiteral(" (misplaced)"));
        above = button->geometry();
    }
    return texts.join(QLatin1Char(',')).toStdString();
}

TEST_F(MenuWidgetTest, APageChangeShowsTheNewButtonsAloneAndInPlaceAtOnce)
{
    menu->setRootPage(root);
    QApplication::processEvents();
    // No event is processed in between: the buttons that went still wait for their deletion, and
    // no layout request has run.
    menu->pushPage(settings);
    EXPECT_EQ(shownButtons(menu->toolBar()), "Network,Display");
    settings->addAction(new QAction(QStringLiteral("Wider than the others"), settings));
    EXPECT_EQ(shownButtons(menu->toolBar()), "Network,Display,Wider than the others");
    menu->popPage();
    EXPECT_EQ(shownButtons(menu->toolBar()), "Open,Settings");
}

TEST_F(MenuWidgetTest, WhileHiddenTheMenuTakesTheSizeOfTheButtonsItHoldsNow)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Entry %1").arg(i);
    QWidget *tall = pageWith(many);
    menu->addPage(tall);
    menu->setRootPage(tall);
    QApplication::processEvents();
    const int tallHeight = menu->minimumSizeHint().height();

    parent.hide();
    menu->setRootPage(root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QSize hidden = menu->minimumSizeHint();
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QApplication::processEvents();
    EXPECT_EQ(hidden.height(), menu->minimumSizeHint().height());
    EXPECT_EQ(hidden.width(), menu->minimumSizeHint().width());
    EXPECT_LT(hidden.height(), tallHeight);
}

TEST(SettingsHeaderLabel, TheTextStandsCentredBetweenTwoRules)
{
    SettingsHeaderLabel label;
    label.setText(QStringLiteral("Network"));
    EXPECT_EQ(label.property("label_style").toInt(), 1);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::black);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.resize(int(dpiScaled(300)), int(dpiScaled(30)));
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const QImage image = Grabs::image(label.grab());
    const QString name = QStringLiteral("settings-header");
    const double t = QFontMetricsF(label.font()).horizontalAdvance(label.text());
    const double x = (label.width() - t) / 2;
    const int y = label.height() / 2;
    const QColor rule(64, 64, 64);
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(0, y), rule, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(int(x - dpiScaled(4)) - 1, y), rule, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(int(x + t + dpiScaled(4)) + 1, y), rule, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(label.width() - 1, y), rule, name));
    // The gaps beside the text are clear of the rules.
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(int(x - dpiScaled(4)) + 1, y), Qt::black, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(int(x + t + dpiScaled(4)) - 1, y), Qt::black, name));
}

} // namespace menu_widget_test
