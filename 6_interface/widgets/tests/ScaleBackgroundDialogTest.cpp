// The background scaling dialog over the command harness's small project with a grey background
// picture: lines drawn with mouse events (Shift sent with the moves and as key events), the length
// shown and the scale set through the real executor and undo stack, once per new result.
#include "widgets/dialogs/ScaleBackgroundDialog.h"

#include "widgets/dialogs/WidgetDialogs.h"

#include "commands/CanvasPropertyCommands.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace scale_background_test {

using namespace command_test;

// One flat colour for the whole picture, so a pixel of another colour in a grab must have been
// drawn by the widget.
const QColor Grey(90, 90, 90);

// Encodes the picture as the archive holds it. PNG is lossless, so the grey comes back exactly and
// can be compared pixel by pixel.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the scale from the archive and not from the dialog, so it shows what was really committed.
double committedScale()
{
    return Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->backgroundScale;
}

// Writes the grab beside the test output when a check on it fails.
void keepGrab(const QImage &grab, const char *name)
{
    grab.save(QDir::current().filePath(QStringLiteral("ScaleBackgroundDialogTest-%1.png").arg(name)));
}

// Each test starts with a 300 x 200 grey background in the archive and the default scale. The
// background has to be in place before open(), because the dialog takes picture and scale from the
// archive.
class ScaleBackgroundDialogTest : public CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Grey);
        setBackground(pngOf(picture));
    }

    // Puts the bytes into the well-known image object, whether or not it exists yet: an existing
    // one is replaced under its current sequence, a missing one is added under its fixed id. The
    // edit does not go through the undo stack, so the command counts in the tests start at 0.
    void setBackground(const QByteArray &bytes)
    {
        commitEdit([&] {
            auto image = std::make_unique<ArchiveImageData>();
            image->data = bytes;
            if (const Archive::ConstObjectPtr old = Archive::getObject(archiveImageDataRef)) {
                Archive::replaceObject(MISC_ARRAY_ID, archiveImageDataRef.objectId, old.sequence(),
                                       Archive::ObjectPtr(std::move(image)));
            } else {
                Archive::ObjectId id = archiveImageDataRef.objectId;
                Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(image)));
            }
        });
    }

    std::unique_ptr<ScaleBackgroundDialog> open()
    {
        auto dialog = std::make_unique<ScaleBackgroundDialog>();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Builds the event by hand because a drag needs the left button reported as held, and some
    // tests need Shift with it. A move changes no button, hence NoButton as the cause. sendEvent
    // delivers it at once, so the result can be checked on the next line.
    static void move(QWidget *widget, QPoint position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(widget, &event);
    }
    // The move in the middle is what draws the line; a press and release on one point would leave
    // it empty.
    static void drawLine(QWidget *widget, QPoint from, QPoint to)
    {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
        move(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
    }
};

TEST_F(ScaleBackgroundDialogTest, OpensWithThePresentScaleAndNoLine)
{
    std::unique_ptr<ArchiveCommand> scale = std::make_unique<SetCanvasBackgroundScaleCommand>(2.5);
    // The scale is committed before the dialog opens, since it is read then.
    ASSERT_TRUE(harness.executor().executeCommand(scale));
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Set Background Scaling"));
    EXPECT_EQ(dialog->pixelLabel()->text(), QStringLiteral("per 0 image pixels"));
    EXPECT_FALSE(dialog->lengthSpinBox()->isEnabled());
    // With no line there is no length to show, so the disabled box holds the scale itself.
    EXPECT_DOUBLE_EQ(dialog->lengthSpinBox()->value(), 2.5);
    EXPECT_EQ(dialog->lengthSpinBox()->minimum(), 0.001);
    EXPECT_EQ(dialog->lengthSpinBox()->maximum(), 1000.0);
    EXPECT_EQ(dialog->scaler()->sizeHint(), QSize(300, 200));
    EXPECT_EQ(dialog->scaler()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(dialog->lineLength(), 0.0);
}

TEST_F(ScaleBackgroundDialogTest, TheLengthIsTheSumOfTheExtentsAndAClickDrawsNothing)
{
    const auto dialog = open();
    ImageScalerWidget *scaler = dialog->scaler();

    // A click without movement: both ends on one point, nothing over the picture.
    QTest::mouseClick(scaler, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // Equal ends mean no line, which is why the length cannot be entered and no marks are painted.
    EXPECT_EQ(scaler->lineStart(), scaler->lineEnd());
    EXPECT_FALSE(dialog->lengthSpinBox()->isEnabled());
    QImage grab = scaler->grab().toImage();
    // The search ends at the first pixel that is not grey; one is enough to fail.
    bool plain = true;
    for (int y = 0; y < 200 && plain; ++y)
        for (int x = 0; x < 300 && plain; ++x)
            plain = grab.pixelColor(x, y) == Grey;
    if (!plain)
        keepGrab(grab, "click");
    EXPECT_TRUE(plain) << "a click marks nothing";

    drawLine(scaler, QPoint(10, 10), QPoint(13, 14));
    // The extents are added, 3 + 4 = 7; the straight distance would be 5.
    EXPECT_EQ(dialog->lineLength(), 7.0);
    EXPECT_EQ(dialog->pixelLabel()->text(), QStringLiteral("per 7 image pixels"));
    EXPECT_TRUE(dialog->lengthSpinBox()->isEnabled());

    // A drawn line marks its start with the ring of radius 22 and its end with a cross.
    drawLine(scaler, QPoint(100, 100), QPoint(200, 100));
    grab = scaler->grab().toImage();
    // (100, 78) is 22 above the start and so on the ring, (200, 90) is 10 above the end and on the
    // cross, and (150, 150) is well below the line and must stay grey.
    const bool marked =
        grab.pixelColor(100, 78) != Grey && grab.pixelColor(200, 90) != Grey && grab.pixelColor(150, 150) == Grey;
    if (!marked)
        keepGrab(grab, "line");
    EXPECT_TRUE(marked);
    EXPECT_EQ(dialog->pixelLabel()->text(), QStringLiteral("per 100 image pixels"));
}

TEST_F(ScaleBackgroundDialogTest, ShiftKeepsTheEndOnTheNearerAxis)
{
    const auto dialog = open();
    ImageScalerWidget *scaler = dialog->scaler();
    QTest::mousePress(scaler, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The pointer is 50 across and 20 down from the start, so the horizontal axis is nearer and
    // the end keeps the start's y of 100.
    move(scaler, QPoint(150, 120), Qt::ShiftModifier);
    EXPECT_EQ(scaler->lineEnd(), QPoint(150, 100));
    // Shift released while dragging: the unconstrained end again.
    QTest::keyRelease(scaler, Qt::Key_Shift);
    // The widget remembers where the pointer really is, so the free end can return without another
    // mouse move.
    EXPECT_EQ(scaler->lineEnd(), QPoint(150, 120));
    // Shift pressed while dragging constrains at once.
    QTest::keyPress(scaler, Qt::Key_Shift);
    EXPECT_EQ(scaler->lineEnd(), QPoint(150, 100));
    QTest::keyRelease(scaler, Qt::Key_Shift);
    QTest::mouseRelease(scaler, Qt::LeftButton, Qt::NoModifier, QPoint(150, 120));
    EXPECT_FALSE(scaler->isDragging());
    // Not dragging, Shift does nothing.
    QTest::keyPress(scaler, Qt::Key_Shift);
    // The line stays as the release left it; the key matters only during a drag.
    EXPECT_EQ(scaler->lineEnd(), QPoint(150, 120));

    struct Case
    {
        QPoint end; // from (100, 100)
        QPoint constrained;
    };
    const Case cases[] = {
        {{100, 160}, {100, 160}}, // already vertical
        {{40, 100}, {40, 100}}, // already horizontal
        {{130, 90}, {130, 100}}, // wider than tall
        {{95, 160}, {100, 160}}, // taller than wide
        {{130, 130}, {100, 130}}, // diagonal, same signs: vertical
        {{70, 70}, {100, 70}},    {{130, 70}, {130, 100}}, // diagonal, signs differ: horizontal
        {{70, 130}, {70, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.end.x() << "," << c.end.y());
        // Each press starts a new line at (100, 100), so the cases do not depend on one another.
        QTest::mousePress(scaler, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        move(scaler, c.end, Qt::ShiftModifier);
        EXPECT_EQ(scaler->lineEnd(), c.constrained);
        QTest::mouseRelease(scaler, Qt::LeftButton, Qt::NoModifier, c.end);
    }
}

TEST_F(ScaleBackgroundDialogTest, EscapeEmptiesTheLineAndADragGoesOnFromTheOrigin)
{
    const auto dialog = open();
    ImageScalerWidget *scaler = dialog->scaler();
    // Key events go to the picture only while it has the focus, which it also gets by a click.
    scaler->setFocus();
    QTest::mousePress(scaler, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    move(scaler, QPoint(80, 40));
    QTest::keyClick(scaler, Qt::Key_Escape);
    // The emptied line has both ends at the origin, not at the point of the press.
    EXPECT_EQ(scaler->lineStart(), QPoint());
    EXPECT_EQ(scaler->lineEnd(), QPoint());
    // The button is still down, so Escape drops the line but not the drag.
    EXPECT_TRUE(scaler->isDragging());
    EXPECT_FALSE(scaler->hasFocus());
    EXPECT_FALSE(dialog->lengthSpinBox()->isEnabled());
    EXPECT_TRUE(dialog->isVisible()) << "Escape on the picture does not close the dialog";
    move(scaler, QPoint(30, 20));
    // The start is now the origin, so the pointer at (30, 20) gives 30 + 20 = 50.
    EXPECT_EQ(dialog->lineLength(), 50.0);
}

TEST_F(ScaleBackgroundDialogTest, OkSetsTheScaleOnceAsOneUndoableEdit)
{
    {
        const auto dialog = open();
        drawLine(dialog->scaler(), QPoint(20, 30), QPoint(220, 30));
        ASSERT_EQ(dialog->lineLength(), 200.0);
        // The scale is the length divided by the line's pixels: 50 / 200 = 0.25.
        dialog->lengthSpinBox()->setValue(50.0);
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    EXPECT_DOUBLE_EQ(committedScale(), 0.25);
    // The whole edit is one command, so a single undo takes it back.
    EXPECT_EQ(harness.stack().count(), 1);
    {
        // The same result again issues no command.
        const auto dialog = open();
        // A different line with the same sum, 100 + 100 = 200, gives 0.25 again, which is already
        // the committed scale.
        drawLine(dialog->scaler(), QPoint(0, 0), QPoint(100, 100));
        dialog->lengthSpinBox()->setValue(50.0);
        dialog->accept();
    }
    EXPECT_EQ(harness.stack().count(), 1);
    harness.stack().undo();
    // 1.0 is the scale the project had before the first dialog.
    EXPECT_DOUBLE_EQ(committedScale(), 1.0);

    // Without a line OK changes nothing; Cancel never does.
    {
        const auto dialog = open();
        // The box is disabled without a line, but setValue works all the same, so this shows that
        // the value is not used.
        dialog->lengthSpinBox()->setValue(7.0);
        dialog->accept();
    }
    {
        const auto dialog = open();
        drawLine(dialog->scaler(), QPoint(0, 0), QPoint(10, 0));
        dialog->lengthSpinBox()->setValue(7.0);
        // Clicks the real button, so its connection to reject is covered as well.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    EXPECT_DOUBLE_EQ(committedScale(), 1.0);
    // The undone command is still on the stack, so its count would stay 1 even after a new command
    // replaced it; the index of 0 shows that none was pushed.
    EXPECT_EQ(harness.stack().index(), 0);
}

TEST_F(ScaleBackgroundDialogTest, StepsMoveTheLengthByATenthWithinTheRange)
{
    const auto dialog = open();
    PositionSpinBox *box = dialog->lengthSpinBox();
    struct Case
    {
        double from;
        int steps;
        double to;
    };
    // A step that would leave the range of 0.001 to 1000 is dropped whole and not clamped: 999.95
    // + 0.1 and 0.05 - 0.1 leave the value alone. 0.101 - 0.1 lands exactly on the minimum and is
    // allowed.
    for (const Case &c : {Case{5.0, 1, 5.1}, Case{5.0, -3, 4.7}, Case{999.95, 1, 999.95}, Case{0.05, -1, 0.05},
                          Case{0.101, -1, 0.001}}) {
        SCOPED_TRACE(c.from);
        box->setValue(c.from);
        // No line is drawn here; stepping works on the box's value whether or not it is enabled.
        dialog->offsetScale(c.steps);
        EXPECT_NEAR(box->value(), c.to, 1e-9);
    }
    // The box's own steps go the same way.
    box->setValue(5.0);
    // Two steps of 0.1 each, as through offsetScale.
    box->stepBy(2);
    EXPECT_NEAR(box->value(), 5.2, 1e-9);
}

TEST_F(ScaleBackgroundDialogTest, AnUndecodablePictureShowsNothing)
{
    // Starts like a PNG but holds no picture, so decoding fails although the object exists.
    setBackground(QByteArray("\x89PNG\r\n\x1a\n not really", 20));
    const auto dialog = open();
    EXPECT_TRUE(dialog->scaler()->image().isNull());
    // An empty hint gives the widget no size of its own, so it is resized by hand below to have
    // something to draw on.
    EXPECT_TRUE(dialog->scaler()->sizeHint().isEmpty());
    // Nothing is painted over the widget's own background, even with a line.
    dialog->scaler()->resize(40, 40);
    drawLine(dialog->scaler(), QPoint(0, 0), QPoint(20, 20));
    const QImage grab = dialog->scaler()->grab().toImage();
    bool white = false;
    // The bounds come from the grab itself, as its size in pixels can differ from the widget's on
    // a scaled screen.
    for (int y = 0; y < grab.height() && !white; ++y)
        for (int x = 0; x < grab.width() && !white; ++x)
            white = grab.pixelColor(x, y) == Qt::white;
    if (white)
        keepGrab(grab, "undecodable");
    EXPECT_FALSE(white);
}

TEST_F(ScaleBackgroundDialogTest, TheApplicationsDialogsRunItModally)
{
    WidgetDialogs dialogs;
    QWidget window;
    window.resize(400, 300);
    window.show();
    // Compared with null after the dialog has gone but not followed, so it may dangle by then.
    ScaleBackgroundDialog *seen = nullptr;
    bool modal = false;
    // Closes the dialog once it shows; a bounded number of looks.
    QTimer closer;
    int looks = 0;
    // scaleBackground blocks in its own event loop, so the dialog can be examined only from a
    // timer that fires meanwhile.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<ScaleBackgroundDialog *>(top); dialog && dialog->isVisible()) {
                seen = dialog;
                // Modality and parent are noted while the dialog is alive; after the call there is
                // nothing left to ask.
                modal = dialog->isModal() && dialog->parentWidget() == &window;
                dialog->reject();
            }
        }
        if (++looks == 1000) {
            // Whatever else runs modally ends too, so that the test cannot hang.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            closer.stop();
        }
    });
    closer.start(10);
    dialogs.scaleBackground(&window);
    closer.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(modal);
    // The dialog was rejected, so no command reached the stack.
    EXPECT_EQ(harness.stack().count(), 0);
}

TEST_F(ScaleBackgroundDialogTest, WithoutTheBackgroundObjectOkIsDisabled)
{
    // Removes the object that SetUp put in, unlike the undecodable picture, where the object is
    // there but its bytes are useless.
    commitEdit([] { Archive::removeObject(MISC_ARRAY_ID, Archive::getObject(archiveImageDataRef)); });
    const auto dialog = open();
    EXPECT_TRUE(dialog->scaler()->image().isNull());
    EXPECT_FALSE(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
    // Cancel has to stay usable, so that the dialog can still be left by its buttons.
    EXPECT_TRUE(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->isEnabled());
}

} // namespace scale_background_test
