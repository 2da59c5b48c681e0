// The pipeline strip over tile doubles for a made-up platform and a real property widget list:
// groups, separators and tile sizes as laid out, the separator arrow and its cache, clicks on
// tiles, groups and the strip as list requests, double clicks, status tips, a destroyed tile and
// the painted tile.
#include "pipeline_strip/PipelineWidget.h"
#include "pipeline_strip/PipelineLayouts.h"
#include "pipeline_strip/PipelineTileGroupWidget.h"
#include "pipeline_strip/PipelineTileWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/PanelDoubles.h"

#include "appengine/selection/PropertyWidgetList.h"
#include "engine_record/ZentavoAppEngine.h"
#include "pipeline_tiles/PipelineTile.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pipeline_widgets_test {

// Differs from the group's base colour, so a pixel tells whether the tile or the base was painted
// there.
const QColor contentColour(10, 200, 30);

// A tile that fills its content with one colour and has no title or indicator.
class TileDouble : public PipelineTile
{
public:
    // A square tile is 76 units wide and a non-square one 106, as the size checks below expect.
    TileDouble(PropertyWidgetList *list, PropertyId id, const char *name, bool square = true)
        : PipelineTile(list), m_square(square)
    {
        setPropertyId(id);
        setObjectName(QString::fromLatin1(name));
    }
    bool isSquare() const override { return m_square; }
    QString statusTip() const override { return tip; }
    void giveAction(QAction *action) { setAction(action); }

    QString tip;

protected:
    qreal paintTitle(QPainter *) override { return 0; }
    void paintContent(QPainter *painter, const QRectF &content) override { painter->fillRect(content, contentColour); }
    void paintIndicator(QPainter *) override { }

private:
    bool m_square;
};

// Records the status tips that reach the window.
class Window : public QWidget
{
public:
    QStringList tips;

protected:
    bool event(QEvent *event) override
    {
        // Status tips climb from the tile widget through its parents to the window; empty ones are
        // recorded as well, since they stand for clearing the bar.
        if (event->type() == QEvent::StatusTip) {
            tips << static_cast<QStatusTipEvent *>(event)->tip();
            return true;
        }
        return QWidget::event(event);
    }
};

// The group holds guarded pointers, so the tiles stay owned by the caller. A null title makes an
// empty function, which the group widget shows as an empty title.
PipelineTileGroup group(std::function<QString()> title, std::initializer_list<PipelineTile *> tiles)
{
    PipelineTileGroup made;
    made.title = std::move(title);
    for (PipelineTile *tile : tiles)
        made.tiles.emplace_back(tile);
    return made;
}

class PipelineWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ids decide what clicks request: 17 brings 18 along on a tile click, and 0 means that
        // the tile has no panel.
        hdmi = std::make_unique<TileDouble>(&list, 11, "hdmiTile");
        sdi = std::make_unique<TileDouble>(&list, 8, "sdiTile");
        scaler = std::make_unique<TileDouble>(&list, 12, "scalerTile", false);
        pattern = std::make_unique<TileDouble>(&list, 17, "testPatternTile");
        output = std::make_unique<TileDouble>(&list, 0, "outputTile");
        groups = {group([] { return QStringLiteral("Inputs"); }, {hdmi.get(), sdi.get()}),
                  group([] { return QStringLiteral("Processing"); }, {scaler.get(), pattern.get()}),
                  group(nullptr, {output.get()})};
        strip = new PipelineWidget(&list, &window);
        strip->setGroups(groups);
        // Wider than the groups need, so that they stand centred with room on both sides.
        const QSize size = strip->sizeHint() + QSize(200, 20);
        window.resize(size);
        strip->resize(size);
        window.show();
        // Positions and sizes are only dependable once the window is shown and its layouts have
        // run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    PipelineTileWidget *tileWidget(const char *name)
    {
        // Works because setGroup gives each tile widget its tile's object name.
        return strip->findChild<PipelineTileWidget *>(QString::fromLatin1(name));
    }
    std::vector<PipelineTileGroupWidget *> groupWidgets()
    {
        std::vector<PipelineTileGroupWidget *> found;
        for (auto *child : strip->findChildren<PipelineTileGroupWidget *>())
            found.push_back(child);
        // findChildren does not promise the order on screen, so the groups are sorted by x, which
        // is comparable because they share the strip as parent.
        std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        return found;
    }
    // At scale 1 the default point (2, 2) lies in a tile widget's margin of 4, which takes clicks
    // like the tile itself.
    void click(QWidget *widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint at = QPoint(2, 2))
    {
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, at);
    }

    // Members are destroyed in reverse order: the tiles first, then the window with the strip, and
    // the list last, after everything here that was given a pointer to it.
    PropertyWidgetList list{nullptr};
    Window window;
    std::unique_ptr<TileDouble> hdmi, sdi, scaler, pattern, output;
    std::vector<PipelineTileGroup> groups;
    PipelineWidget *strip = nullptr;
};

TEST_F(PipelineWidgetTest, GroupsStandCentredInARowWithAnArrowBetweenEachTwo)
{
    const auto shown = groupWidgets();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->title(), QStringLiteral("Inputs"));
    EXPECT_EQ(shown[1]->title(), QStringLiteral("Processing"));
    EXPECT_EQ(shown[2]->title(), QString()) << "no title function";
    const auto arrows = strip->findChildren<QLabel *>(QStringLiteral("pipelineSeparator"));
    ASSERT_EQ(arrows.size(), 2);
    for (QLabel *arrow : arrows) {
        // Between two groups, at the bottom of its column.
        EXPECT_TRUE(arrow->x() > shown[0]->x());
        // The label ends one column margin above the bottom of the row; the extra pixel allows for
        // rounding.
        EXPECT_GE(arrow->geometry().bottom(), shown[0]->geometry().bottom() - qRound(dpiScaled(2)) - 1);
    }
    // Centred: the free space is shared equally on both sides.
    const int left = shown.front()->x();
    // QRect::right() is the last pixel inside: in a strip 500 wide, a group whose right() is 399
    // leaves 500 - 1 - 399 = 100 pixels.
    const int right = strip->width() - 1 - shown.back()->geometry().right();
    EXPECT_LE(std::abs(left - right), 1);

    // Tile widgets: the tile and 4 units on each side; named after their tiles.
    const int margin = qRound(dpiScaled(4));
    EXPECT_EQ(tileWidget("hdmiTile")->size(),
              QSize(qRound(2 * margin + dpiScaled(76)), qRound(2 * margin + dpiScaled(76))));
    EXPECT_EQ(tileWidget("scalerTile")->size(),
              QSize(qRound(2 * margin + dpiScaled(106)), qRound(2 * margin + dpiScaled(76))));
    EXPECT_LT(tileWidget("hdmiTile")->x(), tileWidget("sdiTile")->x());

    strip->setGroups({groups[0]});
    // clearLayout takes the old widgets from the strip at once but deletes them later; this
    // carries out the deletion without returning to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(groupWidgets().size(), 1u);
    EXPECT_TRUE(strip->findChildren<QLabel *>(QStringLiteral("pipelineSeparator")).isEmpty());
    strip->setGroups({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(groupWidgets().empty());
}

TEST(PipelineSeparator, TheArrowIsDrawnOncePerSizeInTheTextColour)
{
    // Building a strip in another test of this process may already have cached the arrow, which
    // would fail the first lookup.
    QPixmapCache::clear();
    const int width = int(dpiScaled(18));
    const int height = int(2 * dpiScaled(4) + dpiScaled(76));
    // Repeats the function's truncation to int and its key text, so a change of either must be
    // made here too.
    const QString key = QStringLiteral("pipeline_arrow_separator_%1x%2").arg(width).arg(height);
    QPixmap cached;
    EXPECT_FALSE(QPixmapCache::find(key, &cached));
    const QPixmap arrow = pipelineSeparatorPixmap();
    EXPECT_EQ(arrow.size(), QSize(width, height));
    ASSERT_TRUE(QPixmapCache::find(key, &cached));
    // Copies of a pixmap share their data and cache key, while a redrawn one would get a new key.
    EXPECT_EQ(cached.cacheKey(), arrow.cacheKey());
    EXPECT_EQ(pipelineSeparatorPixmap().cacheKey(), arrow.cacheKey()) << "taken from the cache";

    const QImage image = Grabs::image(arrow);
    const int y = height / 2;
    const QString name = QStringLiteral("pipeline-separator");
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(width / 4, y), QColor(0xc0, 0xc0, 0xc0), name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(width / 2, 1), Qt::transparent, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(width / 2, height - 2), Qt::transparent, name));
    // The head at the right end is wider than the line.
    const int headX = width - int(dpiScaled(7)) + 1;
    // At scale 1 the line, 3 thick around 42.5, fills rows 41 to 43. Row 39 is therefore painted
    // at x 12, where the head spreads, and empty at x 4.
    EXPECT_GT(image.pixelColor(headX, y - int(dpiScaled(3))).alpha(), 128);
    EXPECT_EQ(image.pixelColor(width / 4, y - int(dpiScaled(3))).alpha(), 0);
}

TEST_F(PipelineWidgetTest, ATileClickShowsItsPanelsAndControlTogglesThem)
{
    click(tileWidget("hdmiTile"));
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({11}));
    // The test pattern stands for its pair; a plain click closes the unpinned others.
    click(tileWidget("testPatternTile"));
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({17, 18}));
    // Pinning 17 alone shows the difference: the next plain click closes 18 and keeps 17.
    list.setPinned(17, true);
    click(tileWidget("sdiTile"));
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({17, 8}));
    // Control: open ones close, closed ones open, nothing else is touched.
    click(tileWidget("sdiTile"), Qt::ControlModifier);
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({17}));
    click(tileWidget("sdiTile"), Qt::ControlModifier);
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({17, 8}));
    // A tile without a panel id opens nothing.
    click(tileWidget("outputTile"), Qt::ControlModifier);
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({17, 8}));

    // A plain click on a tile whose panel stays open (pinned) activates it.
    QSignalSpy activated(&list, &PropertyWidgetList::activated);
    click(tileWidget("testPatternTile"));
    // The click requests 17 and 18: the pinned 17 is still open and is activated, while 18 is
    // opened anew and adds no activation.
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 17);
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({17, 18}));
}

TEST_F(PipelineWidgetTest, AGroupClickShowsAllItsTilesAndAStripClickClosesTheUnpinned)
{
    const auto shown = groupWidgets();
    list.add(11);
    // The title: the group's ids without the pair of the test pattern.
    click(shown[1]->findChild<QLabel *>(QStringLiteral("groupTitle")));
    // The label does not handle the press, so it reaches the group, which asks for 12 and 17 only;
    // the unpinned 11 is closed first.
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({12, 17}));
    click(shown[1], Qt::ControlModifier);
    EXPECT_TRUE(list.ids().isEmpty()) << "all shown: toggled off";
    click(shown[0], Qt::ControlModifier);
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({11, 8}));
    // The output group's only tile has no id: nothing.
    click(shown[2]);
    // The group returns before select, so not even the unpinned 11 and 8 are closed by this plain
    // click.
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({11, 8}));

    list.setPinned(8, true);
    // The strip is 200 wider than its hint, so (1, 1) lies in the free space left of the groups.
    click(strip, Qt::ControlModifier, QPoint(1, 1));
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({11, 8}));
    click(strip, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({8}));
}

TEST_F(PipelineWidgetTest, DoubleClicksStatusTipsAndADestroyedTile)
{
    QAction action;
    QSignalSpy triggered(&action, &QAction::triggered);
    sdi->giveAction(&action);
    QTest::mouseDClick(tileWidget("sdiTile"), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    // A disabled QAction does not emit triggered, so the count stays at 1.
    action.setEnabled(false);
    QTest::mouseDClick(tileWidget("sdiTile"), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);

    hdmi->tip = QStringLiteral("HDMI 1: 1920 x 1080 at 60 Hz");
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tileWidget("hdmiTile"), &enter);
    QApplication::sendEvent(tileWidget("hdmiTile"), &leave);
    // An empty tip sends nothing on entry; leaving always clears the bar.
    QApplication::sendEvent(tileWidget("sdiTile"), &enter);
    QApplication::sendEvent(tileWidget("sdiTile"), &leave);
    // Four events give three entries: tip and clearing for the first tile, and only the clearing
    // for the second, whose tip is empty.
    EXPECT_EQ(window.tips, QStringList({QStringLiteral("HDMI 1: 1920 x 1080 at 60 Hz"), QString(), QString()}));

    PipelineTileWidget *gone = tileWidget("scalerTile");
    ASSERT_TRUE(gone->isVisible());
    // Destroying the tile emits destroyed, which hides the widget, and clears the guarded pointers
    // in the widget and in the groups.
    scaler.reset();
    EXPECT_FALSE(gone->isVisible());
    EXPECT_EQ(gone->tile(), nullptr);
    // Both handlers must return early here, as there is no tile to ask for an id or to activate.
    click(gone);
    QTest::mouseDClick(gone, Qt::LeftButton);
    EXPECT_TRUE(list.ids().isEmpty());
    EXPECT_EQ(tileWidget("scalerTile"), gone) << "it stays until the group is cleared";
}

TEST_F(PipelineWidgetTest, TheTileIsPaintedInsideTheMarginsOnTheGroupsBase)
{
    QCoreApplication::processEvents();
    const auto shown = groupWidgets();
    const QImage grab = Grabs::image(shown[0]->grab());
    PipelineTileWidget *tile = tileWidget("hdmiTile");
    const QPoint origin = tile->mapTo(shown[0], QPoint());
    const int margin = qRound(dpiScaled(4));
    const QString name = QStringLiteral("pipeline-group");
    // Half of the 76 units, so the point is the tile's centre: 4 + 38 = 42 from the widget's
    // corner at scale 1.
    const QPoint inside = origin + QPoint(margin, margin) + QPoint(int(dpiScaled(38)), int(dpiScaled(38)));
    EXPECT_TRUE(Grabs::pixelIs(grab, inside, contentColour, name));
    // The tile margin and the group margin show the base colour.
    EXPECT_TRUE(Grabs::pixelIs(grab, origin + QPoint(1, margin + 10), QColor(18, 18, 18), name));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(0, grab.height() - 1), QColor(18, 18, 18), name));
}

TEST(PipelineTileWidgetAlone, ANullTileHidesAndSizesToNothing)
{
    PropertyWidgetList list{nullptr};
    PipelineTileWidget widget(&list);
    TileDouble tile(&list, 12, "scalerTile");
    widget.setTile(&tile);
    EXPECT_FALSE(widget.isHidden());
    // This call fills the size cache, so the zero sizes below also prove that setTile(nullptr)
    // resets it.
    EXPECT_GT(widget.minimumSizeHint().width(), 0);
    widget.setTile(nullptr);
    EXPECT_TRUE(widget.isHidden());
    EXPECT_EQ(widget.minimumSizeHint(), QSize(0, 0));
    EXPECT_EQ(widget.sizeHint(), QSize(0, 0));
}

TEST_F(PipelineWidgetTest, AClickOnATileOpensItsPanelInTheColumn)
{
    for (PropertyId id : {8, 11, 12, 17}) {
        // The factories are registered for the whole process, not for this column, so they are
        // removed at the end of the test.
        PropertyEditorsWidget::setEditorFactory(id,
                                                [](const std::shared_ptr<PlatformConfiguration> &, PropertyId made) {
                                                    return new panel_doubles::PanelDouble(made, 200);
                                                });
    }
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    // On the stack with the window as parent: it is destroyed before the fixture's window, which
    // therefore does not delete it again.
    PropertyEditorsWidget column(&list, &window);
    column.setPlatformConfiguration(
        std::make_shared<panel_doubles::RegistryConfiguration>(engine, factory, std::vector<int>{8, 11, 12, 17, 18}));
    column.setGeometry(0, strip->height(), column.sizeHint().width(), 500);
    // A child added to a window already shown stays hidden until it is shown itself.
    column.show();
    click(tileWidget("scalerTile"));
    ASSERT_TRUE(column.editor(12));
    EXPECT_TRUE(column.editor(12)->isVisible());
    // Editor 11 exists although it was not requested; only its visibility follows the list.
    EXPECT_FALSE(column.editor(11)->isVisible());
    // The input group: both inputs, in tile order.
    click(groupWidgets()[0]);
    EXPECT_FALSE(column.editor(12)->isVisible());
    EXPECT_TRUE(column.editor(11)->isVisible());
    EXPECT_TRUE(column.editor(8)->isVisible());
    EXPECT_LT(column.editor(11)->y(), column.editor(8)->y());
    click(strip, Qt::NoModifier, QPoint(1, 1));
    EXPECT_FALSE(column.editor(11)->isVisible());
    for (PropertyId id : {8, 11, 12, 17})
        PropertyEditorsWidget::setEditorFactory(id, {});
}

} // namespace pipeline_widgets_test
