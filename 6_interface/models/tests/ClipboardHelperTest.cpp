/*
 * Drives the clipboard helper through copy, paste and undo inside one process, checking where
 * pasted fixtures land, which content is refused and when the paste action is enabled. The fixture
 * class builds a small project, a selection manager and a helper for each test, and its paste
 * functions find the result by comparing fixture ids before and after. Tests that paste first set
 * the current layer, then fill the clipboard either by a real copy or with hand-built bytes. The
 * helper carries its paste offset from one paste to the next, so the order of calls within a test
 * decides the expected positions.
 */
#include "models/ClipboardHelper.h"
#include "models/ClipboardContent.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/GeometryCache.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace clipboard_helper_test {

using command_test::commitEdit;
using command_test::idSet;

std::set<quint32> objectIds(Archive::ArrayId array)
{
    std::set<quint32> ids;
    auto objects = Archive::ConstArrayIterator::committed(array);
    while (objects.next())
        ids.insert(objects.id());
    return ids;
}

// The id must belong to an existing fixture, because the object is dereferenced without a check.
QPointF positionOf(quint32 fixtureId)
{
    return Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>()->position;
}

void putOnClipboard(const char *format, const QByteArray &bytes)
{
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(format), bytes);
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Holds the managers that one test needs. They are reached through static create and destroy
// functions, so each test must take down what it set up before the next one starts.
class ClipboardHelperTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        harness.executor().setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        // The selection manager is created before the helper, which copies whatever is selected in
        // it; TearDown destroys the two in the opposite order.
        selection = ZentavoSelectionManager::createInstance(nullptr, nullptr);
        helper = ClipboardHelper::create();
        // The lambda captures this rather than a value, so a test can change the layer at any time
        // and the next paste sees it.
        helper->setCurrentLayerFunction([this] { return layer; });
        // The clipboard outlives a single test, so it is emptied here and again in TearDown to
        // keep one test's content from enabling paste in another.
        QGuiApplication::clipboard()->clear();
        root = smallProject().fixtures[5];
    }
    void TearDown() override
    {
        ClipboardHelper::destroyInstance();
        ZentavoSelectionManager::destroyInstance();
        ActionManager::destroyInstance();
        QGuiApplication::clipboard()->clear();
        CommandHarnessTest::TearDown();
    }

    // Pastes once and returns the fixtures it created.
    std::set<quint32> paste()
    {
        // New fixtures are found as the difference between two id sets, so a refused paste yields
        // an empty set rather than an error.
        const std::set<quint32> before = objectIds(FIXTURE_ARRAY_ID);
        helper->pasteFromClipboard();
        std::set<quint32> created;
        for (const quint32 id : objectIds(FIXTURE_ARRAY_ID))
            if (!before.count(id))
                created.insert(id);
        return created;
    }
    // Pastes once and gives the position of the new fixture. If the paste created none or several,
    // it returns (-1e9, -1e9), which matches no expected position and so fails the comparison.
    QPointF pastedPosition()
    {
        const std::set<quint32> created = paste();
        return created.size() == 1 ? positionOf(*created.begin()) : QPointF(-1e9, -1e9);
    }
    void copyRoot()
    {
        // Combining Select with Clear drops any earlier selection, so the copy holds the root
        // alone.
        selection->selectFixture(root, SelectionManager::Select | SelectionManager::Clear);
        helper->copyToClipboard();
    }

    ZentavoSelectionManager *selection = nullptr;
    ClipboardHelper *helper = nullptr;
    quint32 layer = 0;
    // The fixture that copyRoot copies. It stands at (1200, 800), the base of the positions
    // expected below.
    quint32 root = 0;
};

TEST_F(ClipboardHelperTest, ActionsAndTheirRegistration)
{
    EXPECT_EQ(helper->copyAction()->text(), QStringLiteral("Copy"));
    EXPECT_EQ(helper->pasteAction()->shortcut(), QKeySequence(QKeySequence::Paste));
    // Nothing is selected and the clipboard is empty at this point, so neither action has anything
    // to work on.
    EXPECT_FALSE(helper->copyAction()->isEnabled());
    EXPECT_FALSE(helper->pasteAction()->isEnabled());
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::Copy), helper->copyAction());
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::Paste), helper->pasteAction());
}

TEST_F(ClipboardHelperTest, PastesStepAwayFromTheCopyAndUndoInOneStep)
{
    layer = smallProject().firstLayer;
    copyRoot();
    // Waiting runs the event loop, which lets a clipboard change notice that is still queued reach
    // the helper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper->pasteAction()->isEnabled(); }));
    EXPECT_EQ(helper->pasteOffset(), QPointF(10, 10));

    // Drags before the first paste since start-up do not count.
    helper->movePasteOffset(QPointF(100, 0));
    EXPECT_EQ(pastedPosition(), QPointF(1210, 810));
    EXPECT_EQ(pastedPosition(), QPointF(1220, 820));
    EXPECT_EQ(harness.stack().text(harness.stack().count() - 1), QStringLiteral("Paste Fixtures"));
    // Dragging the pasted copy by (100, 0) moves the next paste with it.
    helper->movePasteOffset(QPointF(100, 0));
    EXPECT_EQ(pastedPosition(), QPointF(1330, 830));

    // Counted after three pastes; one undo must remove the last pasted fixture and leave the
    // earlier two.
    const size_t fixtures = objectIds(FIXTURE_ARRAY_ID).size();
    harness.stack().undo();
    EXPECT_EQ(objectIds(FIXTURE_ARRAY_ID).size(), fixtures - 1);

    // No current layer: nothing is created and the offset stays.
    layer = Archive::INVALID_OBJECT;
    const QPointF offset = helper->pasteOffset();
    EXPECT_TRUE(paste().empty());
    EXPECT_EQ(helper->pasteOffset(), offset);
}

TEST_F(ClipboardHelperTest, StepOfAnInterpolatedCanvasIsTenPixelPitches)
{
    // The canvas is changed before the copy, so the step is 10 * 2.5 = 25 in each direction
    // instead of the (10, 10) seen with the unchanged canvas.
    commitEdit([] {
        auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
        canvas->interpolated = true;
        canvas->pixelPitch = 2.5;
    });
    copyRoot();
    EXPECT_EQ(helper->pasteOffset(), QPointF(25, 25));
}

TEST_F(ClipboardHelperTest, ContextMenuCentresThePasteOnItsPoint)
{
    layer = smallProject().firstLayer;
    copyRoot();
    const QRectF bounds = GeometryCache::instance().fixturesBoundingRect(idSet({root}), false);
    ActionManager *actions = ActionManager::instance();
    ContextMenuTarget target;
    target.hasScenePosition = true;
    target.scenePosition = QPointF(500, 300);
    target.arrayId = MISC_ARRAY_ID;
    target.objectId = canvasPropertiesRef.objectId;
    std::set<quint32> created;
    // The zero timer fires only once an event loop runs, which execContextMenu provides while the
    // menu is open. The paste therefore happens while the menu's target is set, and the close
    // signal then lets the call return with the created ids filled in.
    QTimer::singleShot(0, actions, [&] {
        created = paste();
        emit actions->closeContextMenu();
    });
    actions->execContextMenu(target, QPoint(500, 300));
    ASSERT_EQ(created.size(), 1u);
    // The centre of the copied bounds, not the fixture's own position, is moved to the clicked
    // point. With a centre at (1200, 800), for example, the offset would be (-700, -500).
    const QPointF offset = QPointF(500, 300) - bounds.center();
    EXPECT_EQ(positionOf(*created.begin()), QPointF(1200, 800) + offset);
    // The offset used for the menu paste becomes the new base, so the following paste would land
    // one step further on.
    EXPECT_EQ(helper->pasteOffset(), offset + QPointF(10, 10));
    EXPECT_TRUE(actions->contextMenuTarget().isReset());
}

TEST_F(ClipboardHelperTest, ContentOfAnotherProcessLandsOnItsPositionsFirst)
{
    layer = smallProject().firstLayer;
    ClipboardPayload::Header header = ClipboardPayload::currentHeader();
    // A process id different from this one makes the payload look foreign. Its first paste uses no
    // offset, and only the second moves by (10, 10), unlike a copy made here, whose first paste is
    // already shifted.
    header.processId += 1;
    putOnClipboard(ClipboardPayload::FixturesMimeType,
                   ClipboardPayload::writeFixturesPayload(
                       header, ClipboardPayload::clipboardFixturesOf(idSet({root}), false), QRectF(0, 0, 1, 1)));
    EXPECT_EQ(pastedPosition(), QPointF(1200, 800));
    EXPECT_EQ(pastedPosition(), QPointF(1210, 810));
}

TEST_F(ClipboardHelperTest, OtherVersionsAndUnreadableContentAreNeverPasted)
{
    layer = smallProject().firstLayer;
    ClipboardPayload::Header other = ClipboardPayload::currentHeader();
    // Changing one byte of the version is enough to make the header differ while the rest of the
    // payload stays well formed.
    other.version[0] = char(other.version[0] + 1);
    const ClipboardFixtures records = ClipboardPayload::clipboardFixturesOf(idSet({root}), false);
    const QByteArray good = ClipboardPayload::writeFixturesPayload(ClipboardPayload::currentHeader(), records, {});
    struct Case
    {
        const char *name;
        const char *format;
        QByteArray bytes;
    };
    // The three cases fail for different reasons: a foreign version, a missing last byte, and a
    // fixtures payload offered under the groups format.
    const Case cases[] = {
        {"another version", ClipboardPayload::FixturesMimeType,
         ClipboardPayload::writeFixturesPayload(other, records, {})},
        {"truncated fixtures", ClipboardPayload::FixturesMimeType, good.left(good.size() - 1)},
        {"truncated groups", ClipboardPayload::GroupsMimeType, good},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        putOnClipboard(c.format, c.bytes);
        // The action becomes enabled even for bad bytes; the content is refused only when a paste
        // tries to read it, and that attempt disables the action.
        ASSERT_TRUE(QTest::qWaitFor([&] { return helper->pasteAction()->isEnabled(); }));
        EXPECT_TRUE(paste().empty());
        EXPECT_FALSE(helper->pasteAction()->isEnabled());
        // The refused content stays refused; no empty paste command is built.
        const int entries = harness.stack().count();
        EXPECT_TRUE(paste().empty());
        EXPECT_EQ(harness.stack().count(), entries);
        // Asking for a fresh evaluation must not enable the action again while the same refused
        // content is on the clipboard.
        helper->updatePasteAction();
        EXPECT_FALSE(helper->pasteAction()->isEnabled());
    }
    // A new clipboard content is judged afresh.
    putOnClipboard(ClipboardPayload::FixturesMimeType, good);
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper->pasteAction()->isEnabled(); }));
    EXPECT_EQ(paste().size(), 1u);
}

TEST_F(ClipboardHelperTest, GroupsTravelWithTheirFixtures)
{
    layer = smallProject().secondLayer;
    selection->selectGroup(smallProject().groupB, SelectionManager::Select | SelectionManager::Clear);
    helper->copyToClipboard();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(ClipboardPayload::GroupsMimeType));
    const std::set<quint32> groupsBefore = objectIds(GROUP_ARRAY_ID);
    // The group brings its two fixtures along, and both they and one new group come from a single
    // paste.
    EXPECT_EQ(paste().size(), 2u);
    EXPECT_EQ(objectIds(GROUP_ARRAY_ID).size(), groupsBefore.size() + 1);
    EXPECT_EQ(harness.stack().text(harness.stack().count() - 1), QStringLiteral("Paste Groups"));
    // One undo takes the new group away again, leaving exactly the earlier group ids.
    harness.stack().undo();
    EXPECT_EQ(objectIds(GROUP_ARRAY_ID), groupsBefore);
}

TEST_F(ClipboardHelperTest, ClipboardContentRules)
{
    // An empty fixture selection leaves the clipboard as it was.
    ClipboardHelper::setMirelData(QByteArray("mirel"));
    EXPECT_TRUE(ClipboardHelper::hasMirelData());
    EXPECT_EQ(ClipboardHelper::mirelData(), QByteArray("mirel"));
    // Content in this other format is present but does not count as something to paste.
    EXPECT_FALSE(ClipboardHelper::canPaste());
    selection->clearSelection(ZentavoSelectionManager::Fixtures);
    helper->copyToClipboard();
    EXPECT_TRUE(ClipboardHelper::hasMirelData());

    // A copy replaces it.
    copyRoot();
    EXPECT_FALSE(ClipboardHelper::hasMirelData());
    EXPECT_TRUE(ClipboardHelper::mirelData().isEmpty());
    EXPECT_TRUE(ClipboardHelper::canPaste());

    // Both formats at once paste the fixtures.
    layer = smallProject().firstLayer;
    auto *both = new QMimeData;
    both->setData(QString::fromLatin1(ClipboardPayload::FixturesMimeType),
                  QGuiApplication::clipboard()->mimeData()->data(ClipboardPayload::FixturesMimeType));
    // The fixtures bytes are read from the current clipboard before setMimeData below replaces
    // that content.
    both->setData(QString::fromLatin1(ClipboardPayload::GroupsMimeType),
                  ClipboardPayload::copyGroups(idSet({smallProject().groupA})));
    QGuiApplication::clipboard()->setMimeData(both);
    EXPECT_EQ(paste().size(), 1u);

    // Closing the project disables the action although the clipboard still holds fixtures; the
    // next update finds them and enables it again.
    helper->projectClosed();
    EXPECT_FALSE(helper->pasteAction()->isEnabled());
    helper->updatePasteAction();
    EXPECT_TRUE(helper->pasteAction()->isEnabled());
}

} // namespace clipboard_helper_test
