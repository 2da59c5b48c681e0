// The dialog base driven as a user drives it: presses and drags at every edge, corner, the title
// band and the close icon through the dialog's window; its sizes; its paint at probe points; and
// the one-line input dialog answered through OK, Return, Cancel and Escape.
#include "widgets/dialogs/ZentavoDialog.h"
#include "widgets/dialogs/ZentavoInputDialog.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "testing/Grabs.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopWidget>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

// The cases share one named namespace with their fixtures: a case outside the anonymous
// namespace of its fixture trips GCC's subobject-linkage check.
namespace zentavo_dialog_test {

// Each drag case starts from this rectangle. It is 200 pixels clear of the screen's origin, so
// dragging the top or left edge outwards by up to 20 pixels still gives positive coordinates.
const QRect StartGeometry(200, 200, 300, 200);

// Googletest builds a new fixture for each case, so every case gets its own dialog, already shown
// at StartGeometry. The helpers take global positions and send the events to the dialog's native
// window, so that they pass through Qt's own dispatch to the widgets instead of calling handlers
// directly.
class DialogDrags : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.setWindowTitle(QStringLiteral("Title"));
        dialog.setGeometry(StartGeometry);
        dialog.show();
        // A fatal failure in SetUp skips the test body, so no case sends events to a window that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Set a second time because showing a window may let the platform place or size it anew,
        // and the cases compare exact rectangles.
        dialog.setGeometry(StartGeometry);
    }

    // The handle exists only once the native window has been created, so the helpers below work
    // only after the show in SetUp.
    QWindow *window() { return dialog.windowHandle(); }
    // Window events at a global position, wherever the window is now.
    QPoint local(const QPoint &global) { return global - dialog.geometry().topLeft(); }
    // The position is converted at the moment of sending. Once a drag has moved the top left
    // corner by (-5, -5), the same global point lies 5 pixels further right and down in the
    // window, and a conversion made earlier would be off by that much.
    void hover(const QPoint &global) { QTest::mouseMove(window(), local(global)); }
    void press(const QPoint &global) { QTest::mousePress(window(), Qt::LeftButton, {}, local(global)); }
    // Sends the same event as hover; it counts as a drag only because a press came before it.
    void moveTo(const QPoint &global) { QTest::mouseMove(window(), local(global)); }
    void release(const QPoint &global) { QTest::mouseRelease(window(), Qt::LeftButton, {}, local(global)); }

    ZentavoDialog dialog;
};

// Width of the band along each border in which a press resizes. The scaled 4 is cut to whole
// pixels, and the sizes and margins expected below are built from the same cut value.
int edgeWidth()
{
    return int(dpiScaled(4));
}

// Runs each row through hover, press, two moves and release, and checks the dialog's state at
// every stage. The rows cover the four edges, the four corners, the title band, the body, and one
// inward drag per edge that goes far past the minimum size.
TEST_F(DialogDrags, PressesAndDragsAtEveryEdgeCornerAndTheTitleBand)
{
    const int m = edgeWidth();
    const int th = dialog.titleHeight();
    // With a band of 4 the title must be at least 10 high. The title row presses at th - 2, which
    // is then 8 or more and lies below row 4, the last one that the second case still expects to
    // belong to the top edge.
    ASSERT_GT(th, 2 * m + 1); // a press below the top edge's band lies in the title band
    const QSize minimum = dialog.minimumSizeHint();
    const int left = StartGeometry.left();
    const int top = StartGeometry.top();
    // QRect counts its last pixel as inside, so right is 200 + 300 - 1 = 499 and bottom is 399.
    // The rows for the minimum size build their rectangles from these inclusive corners.
    const int right = StartGeometry.right();
    const int bottom = StartGeometry.bottom();
    const int w = StartGeometry.width();
    const int h = StartGeometry.height();

    struct Case
    {
        const char *name;
        QPoint press; // dialog coordinates
        QPoint drag;
        // 0 when the press starts nothing, 1 when it moves the dialog, 2 when it resizes it.
        int mode; // after the press
        // A sum of bits: top 1, left 2, bottom 4, right 8. A corner is the sum of its two edges,
        // so top-left is 3, top-right 9, bottom-left 6 and bottom-right 12.
        int edges;
        Qt::CursorShape cursor; // unset: the window's arrow
        QRect geometry; // after the drag
    };
    // In the first row a drag by -20 on the top edge moves the top from 200 to 180 and the height
    // from 200 to 220, so the bottom stays. In the minimum rows both corner points are inside the
    // rectangle: with a minimum width of 100, the left edge would stop at 399 while the right
    // stays at 499, which is 101 pixels.
    const Case cases[] = {
        {"top edge", {150, 1}, {0, -20}, 2, 1, Qt::SizeVerCursor, {left, top - 20, w, h + 20}},
        {"top edge inside the title band", {150, m}, {0, 10}, 2, 1, Qt::SizeVerCursor, {left, top + 10, w, h - 10}},
        {"bottom edge", {150, h - 2}, {0, 30}, 2, 4, Qt::SizeVerCursor, {left, top, w, h + 30}},
        {"left edge", {2, 100}, {-10, 0}, 2, 2, Qt::SizeHorCursor, {left - 10, top, w + 10, h}},
        {"right edge", {w - 3, 100}, {25, 0}, 2, 8, Qt::SizeHorCursor, {left, top, w + 25, h}},
        {"top-left corner", {1, 1}, {-5, -5}, 2, 3, Qt::SizeFDiagCursor, {left - 5, top - 5, w + 5, h + 5}},
        {"top-right corner", {w - 2, 1}, {5, -5}, 2, 9, Qt::SizeBDiagCursor, {left, top - 5, w + 5, h + 5}},
        {"bottom-left corner", {1, h - 2}, {-5, 5}, 2, 6, Qt::SizeBDiagCursor, {left - 5, top, w + 5, h + 5}},
        {"bottom-right corner", {w - 2, h - 2}, {5, 5}, 2, 12, Qt::SizeFDiagCursor, {left, top, w + 5, h + 5}},
        {"title band", {150, th - 2}, {30, 40}, 1, 0, Qt::ArrowCursor, {left + 30, top + 40, w, h}},
        {"body", {150, 100}, {30, 40}, 0, 0, Qt::ArrowCursor, StartGeometry},
        // Past the minimum size the dragged edge stops and the opposite edge stays.
        {"left edge past the minimum",
         {2, 100},
         {1000, 0},
         2,
         2,
         Qt::SizeHorCursor,
         QRect(QPoint(right - minimum.width(), top), QPoint(right, bottom))},
        {"right edge past the minimum",
         {w - 3, 100},
         {-1000, 0},
         2,
         8,
         Qt::SizeHorCursor,
         QRect(QPoint(left, top), QPoint(left + minimum.width(), bottom))},
        {"top edge past the minimum",
         {150, 1},
         {0, 1000},
         2,
         1,
         Qt::SizeVerCursor,
         QRect(QPoint(left, bottom - minimum.height()), QPoint(right, bottom))},
        {"bottom edge past the minimum",
         {150, h - 2},
         {0, -1000},
         2,
         4,
         Qt::SizeVerCursor,
         QRect(QPoint(left, top), QPoint(right, top + minimum.height()))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the move or resize of the row before, since the press points are counted from
        // StartGeometry.
        dialog.setGeometry(StartGeometry);
        const QPoint start = StartGeometry.topLeft() + c.press;
        // The pointer arrives with no button down, so the edges and the cursor are checked as a
        // user would see them before deciding to press.
        hover(start);
        EXPECT_EQ(dialog.hoverEdges(), c.edges);
        EXPECT_EQ(dialog.cursor().shape(), c.cursor);
        press(start);
        EXPECT_EQ(dialog.dragMode(), c.mode);
        // Two steps: the first takes the resize bounds, the second must keep the dragged edges
        // although the pointer now lies elsewhere.
        moveTo(start + c.drag / 2);
        // Measured from the start and not from the halfway point, so rounding in the halved drag,
        // such as 25 / 2, cannot add up in the final geometry.
        moveTo(start + c.drag);
        EXPECT_EQ(dialog.hoverEdges(), c.edges);
        EXPECT_EQ(dialog.geometry(), c.geometry);
        release(start + c.drag);
        EXPECT_EQ(dialog.dragMode(), 0);
        // Takes the pointer far off the dialog, so the next row does not begin with the pointer
        // resting on this row's edge.
        hover(QPoint(-2000, -2000));
    }
}

// The press alone must close the dialog: no release is sent, and the drag mode has to stay 0 so
// that no move is left running on a hidden window.
TEST_F(DialogDrags, CloseIconClosesInsteadOfMoving)
{
    dialog.setOption(ZentavoDialog::CloseButton, true);
    const QPoint icon = dialog.geometry().topLeft() + dialog.closeIconRect().center();
    hover(icon);
    // The icon's centre has to lie clear of the edge bands, or the press would test a resize and
    // not the icon.
    ASSERT_EQ(dialog.hoverEdges(), 0);
    press(icon);
    EXPECT_EQ(dialog.dragMode(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

// The counterpart of the case above: closeIconRect still names the same place when the option is
// off, but a press there starts an ordinary move and the dialog stays visible after the release.
TEST_F(DialogDrags, WithoutTheCloseOptionTheIconAreaMoves)
{
    const QPoint icon = dialog.geometry().topLeft() + dialog.closeIconRect().center();
    hover(icon);
    press(icon);
    EXPECT_EQ(dialog.dragMode(), 1);
    release(icon);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DialogDrags, LeavingTheDialogClearsTheEdgesOnlyWhileIdle)
{
    // One pixel in from the left border and halfway down, so only the left bit, 2, is expected and
    // no corner.
    const QPoint edge = StartGeometry.topLeft() + QPoint(1, 100);
    hover(edge);
    ASSERT_EQ(dialog.hoverEdges(), 2);
    QEvent leave(QEvent::Leave);
    press(edge);
    // Sent straight to the dialog, as a platform may report a leave in the middle of a drag. The
    // edges and cursor must survive it, or a running resize would lose track of what it is
    // resizing.
    QApplication::sendEvent(&dialog, &leave);
    EXPECT_EQ(dialog.hoverEdges(), 2);
    EXPECT_EQ(dialog.cursor().shape(), Qt::SizeHorCursor);
    release(edge);
    // sendEvent does not take ownership, so the event on the stack can be sent a second time. With
    // the button up, the same event now clears both the edges and the cursor.
    QApplication::sendEvent(&dialog, &leave);
    EXPECT_EQ(dialog.hoverEdges(), 0);
    EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
}

TEST(ZentavoDialog, SizesWithoutAndWithLayout)
{
    const int m = edgeWidth();
    ZentavoDialog bare;
    bare.setWindowTitle(QStringLiteral("A title of some length"));
    const int titleWidth = int(QFontMetricsF(bare.titleFont()).horizontalAdvance(bare.windowTitle()));
    // Without a layout the title decides the minimum: its width plus an edge on both sides, and
    // its height plus two edges less one pixel. With a title height of 20 and edges of 4 that is
    // 20 + 8 - 1 = 27.
    EXPECT_EQ(bare.minimumSizeHint(), QSize(titleWidth + 2 * m, bare.titleHeight() + 2 * m - 1));
    EXPECT_EQ(bare.titleHeight(), int(QFontMetricsF(bare.titleFont()).height() + 4));
    EXPECT_EQ(bare.titleFont().family(), QStringLiteral("FreeSans"));
    // The top margin holds the title band as well as the edge, so a layout set on the dialog
    // starts below the title.
    EXPECT_EQ(bare.contentsMargins(), QMargins(m, bare.titleHeight() + m, m, m));

    // A layout whose minimum makes the dialog 200 by 300: the size hint widens to the screen's
    // aspect (533 by 300 on a 16:9 screen).
    ZentavoDialog laidOut;
    auto *layout = new QVBoxLayout(&laidOut);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *filler = new QWidget;
    // The title band and the upper and lower edges make up the rest of the 300. The width expected
    // below is the filler's plain 200.
    filler->setMinimumSize(200, 300 - laidOut.titleHeight() - 2 * m);
    layout->addWidget(filler);
    const QSize minimum = laidOut.minimumSizeHint();
    ASSERT_EQ(minimum, QSize(200, 300));
    const QRect screen = QApplication::desktop()->screenGeometry(&laidOut);
    // The minimum height times the screen's aspect, cut to whole pixels. On a portrait screen of
    // 1080 by 1920 it gives 168, less than the minimum of 200, which is why the expected width
    // takes the larger of the two.
    const int wide = int(double(screen.width()) / screen.height() * minimum.height());
    EXPECT_EQ(laidOut.sizeHint(), QSize(std::max(wide, minimum.width()), minimum.height()));
    EXPECT_EQ(int(16.0 / 9.0 * 300), 533);
}

TEST(ZentavoDialog, PaintsBodyFrameAndTitleBandPixels)
{
    ZentavoDialog dialog;
    dialog.resize(200, 120);
    const QImage grab = Grabs::image(dialog.grab());
    const int th = dialog.titleHeight();
    // A grab on a dense screen has more pixels than the dialog has units. The probe rectangles are
    // given in dialog units and multiplied by this factor.
    const int scale = grab.width() / dialog.width();
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(10 * scale, (th + 10) * scale, 50 * scale, 40 * scale), QColor(22, 24, 26),
                                "dialog-body"));
    EXPECT_TRUE(
        Grabs::regionIs(grab, QRect(10 * scale, 0, 50 * scale, th * scale), QColor(32, 64, 128), "dialog-title-band"));
}

TEST(ZentavoDialog, HighlightFlashesFromTheFrameColourBackToTheBody)
{
    ZentavoDialog dialog;
    dialog.setOption(ZentavoDialog::HighlightOnShow, true);
    dialog.resize(200, 120);
    dialog.show();
    // Found through the object tree, so the animation has to be a child of the dialog.
    auto *animation = dialog.findChild<QVariantAnimation *>();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->duration(), 400);
    // Paused so that the clock cannot move it on between setting a time and grabbing;
    // setCurrentTime then picks the exact frame.
    animation->pause();
    const QRect probe(10, dialog.titleHeight() + 10, 20, 20);
    struct Step
    {
        int ms;
        QColor body;
    };
    // The middle step is halfway between the two ends in each channel: (32 + 22) / 2 = 27, (64 +
    // 24) / 2 = 44 and (128 + 26) / 2 = 77.
    const Step steps[] = {{0, QColor(32, 64, 128)}, {200, QColor(27, 44, 77)}, {400, QColor(22, 24, 26)}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.ms);
        animation->setCurrentTime(step.ms);
        const QImage grab = Grabs::image(dialog.grab());
        const int scale = grab.width() / dialog.width();
        EXPECT_TRUE(Grabs::regionIs(grab, QRect(probe.topLeft() * scale, probe.size() * scale), step.body,
                                    QStringLiteral("dialog-highlight-%1ms").arg(step.ms)));
    }
}

// One way of closing the input dialog, together with what getText must then return and write to
// its ok flag.
struct Answer
{
    const char *name;
    std::function<void(ZentavoInputDialog *)> answer;
    bool ok;
    QString result;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const Answer &c, std::ostream *os)
{
    *os << c.name;
}

class InputDialogAnswers : public ::testing::TestWithParam<Answer>
{ };

// getText blocks in the dialog's own event loop, so the user's part is queued first on a zero
// timer, which fires once that loop runs. The lambda types into the dialog and closes it, and the
// checks after getText see what it recorded.
TEST_P(InputDialogAnswers, GetTextAnswers)
{
    const Answer &answer = GetParam();
    // Shows that the lambda got as far as the answer. Without it, a dialog that returned at once
    // would leave the inner checks unrun and unnoticed.
    bool answered = false;
    QString seenTitle;
    QString seenLabel;
    QTimer::singleShot(0, [&] {
        auto *dialog = dynamic_cast<ZentavoInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seenTitle = dialog->windowTitle();
        seenLabel = dialog->findChild<QLabel *>(QStringLiteral("inputLabel"))->text();
        // Key events reach the line edit reliably only in an active window.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("inputLineEdit"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("Untitled")); // all selected: typing replaces
        QTest::keyClicks(edit, QStringLiteral("Show 12345678"));
        // Held to the maximum of 10, and said so.
        EXPECT_EQ(edit->text(), QStringLiteral("Show 12345"));
        const auto *note = dialog->findChild<QLabel *>(QStringLiteral("inputNote"));
        EXPECT_TRUE(note && note->isVisible()) << "the cut is said";
        answered = true;
        // Comes last, because it ends the dialog's loop and nothing may touch the dialog
        // afterwards.
        answer.answer(dialog);
    });
    // Starts as the opposite of what is expected, so the check passes only if getText really
    // writes the flag.
    bool ok = !answer.ok;
    const QString text = ZentavoInputDialog::getText(nullptr, QStringLiteral("New Project"),
                                                     QStringLiteral("Choose a name for the project"), 10,
                                                     QLineEdit::Normal, QStringLiteral("Untitled"), &ok);
    EXPECT_TRUE(answered);
    EXPECT_EQ(seenTitle, QStringLiteral("New Project"));
    EXPECT_EQ(seenLabel, QStringLiteral("Choose a name for the project"));
    EXPECT_EQ(ok, answer.ok);
    EXPECT_EQ(text, answer.result);
    // A refused dialog gives a null string and not merely an empty one, so a caller can tell the
    // two apart even without the flag.
    EXPECT_EQ(text.isNull(), !answer.ok);
}

// Finds a button by its standard role, so the cases do not depend on its text or on the order of
// the buttons.
QPushButton *button(ZentavoInputDialog *dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("inputButtons"))->button(which);
}

// The accepted answers return the ten characters left after the cut, the refused ones a null
// string. The last lambda turns each row's name into the test's name, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ZentavoInputDialog, InputDialogAnswers,
    ::testing::Values(
        Answer{"Ok", [](ZentavoInputDialog *d) { QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton); },
               true, QStringLiteral("Show 12345")},
        Answer{"Return", [](ZentavoInputDialog *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); }, true,
               QStringLiteral("Show 12345")},
        Answer{"Cancel",
               [](ZentavoInputDialog *d) { QTest::mouseClick(button(d, QDialogButtonBox::Cancel), Qt::LeftButton); },
               false, QString()},
        Answer{"Escape", [](ZentavoInputDialog *d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); }, false,
               QString()}),
    [](const ::testing::TestParamInfo<Answer> &info) { return std::string(info.param.name); });

// A name longer than the maximum, pasted, typed or given, is cut to the maximum and the dialog
// says so below the line edit; an entry that fits says nothing, and the note goes with the next
// edit that fits. Characters typed into a full line are dropped where they were typed, the rest
// of the text kept.
TEST(ZentavoInputDialog, ATextCutToTheMaximumIsSaidSo)
{
    const QString longName = QString(QStringLiteral("Main stage left wing ")).repeated(15); // 315 characters
    ASSERT_EQ(longName.length(), 315);
    const auto noteOf = [](ZentavoInputDialog &dialog) {
        return dialog.findChild<QLabel *>(QStringLiteral("inputNote"));
    };
    const auto editOf = [](ZentavoInputDialog &dialog) {
        return dialog.findChild<QLineEdit *>(QStringLiteral("inputLineEdit"));
    };
    const struct
    {
        const char *name;
        // Set before the maximum is, so a long one must be cut by setMaxLength itself.
        QString initial;
        // What the user does once the dialog is shown; it does nothing in the row where the
        // initial text is already too long.
        std::function<void(QLineEdit *)> entry;
        QString expected;
        bool said;
    } cases[] = {
        {"a pasted 315-character name", QStringLiteral("Show.zvb"),
         [&](QLineEdit *edit) {
             QApplication::clipboard()->setText(longName);
             // Nothing of the initial text is left in the expected result, so it has to be
             // selected when the dialog shows and the paste replaces it.
             QTest::keySequence(edit, QKeySequence::Paste);
         },
         longName.left(100), true},
        {"a typed 315-character name", QStringLiteral("Show.zvb"),
         [&](QLineEdit *edit) { QTest::keyClicks(edit, longName); }, longName.left(100), true},
        {"a given 315-character name", longName, [](QLineEdit *) {}, longName.left(100), true},
        {"a 100-character name", QStringLiteral("Show.zvb"),
         [&](QLineEdit *edit) { QTest::keyClicks(edit, longName.left(100)); }, longName.left(100), false},
        {"a character typed into a full line, before its end", longName.left(100),
         [](QLineEdit *edit) {
             // Placing the cursor drops the selection, so the key is an insertion at position 4
             // into a line of 100 and not a replacement. The expected text is unchanged: neither
             // the new character nor the last one moves.
             edit->setCursorPosition(4);
             QTest::keyClick(edit, Qt::Key_X);
         },
         longName.left(100), true},
        {"a cut, then a character taken away", QStringLiteral("Show.zvb"),
         [&](QLineEdit *edit) {
             // The 101st character is dropped and brings the note up; Backspace then leaves 99,
             // and since that edit fits, the note must be gone again.
             QTest::keyClicks(edit, longName.left(101));
             QTest::keyClick(edit, Qt::Key_Backspace);
         },
         longName.left(99), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZentavoInputDialog dialog;
        dialog.setText(c.initial);
        dialog.setMaxLength(100);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit *edit = editOf(dialog);
        ASSERT_NE(noteOf(dialog), nullptr) << "no note below the line edit";
        c.entry(edit);
        EXPECT_EQ(dialog.text().toStdString(), c.expected.toStdString());
        EXPECT_EQ(noteOf(dialog)->isVisible(), c.said);
        if (c.said) {
            EXPECT_EQ(noteOf(dialog)->text().toStdString(), "At most 100 characters: the rest was left out.");
            // The dialog grows to the note: all its lines show, and the buttons below it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QLabel *shown = noteOf(dialog);
            // The text may wrap, so the height needed depends on the width the label was given.
            EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
            const auto *buttons = dialog.findChild<QWidget *>(QStringLiteral("inputButtons"));
            ASSERT_NE(buttons, nullptr);
            EXPECT_GE(buttons->geometry().top(), shown->geometry().bottom());
            EXPECT_LE(buttons->geometry().bottom(), dialog.rect().bottom()) << "the buttons inside the dialog";
            // The note is drawn: its area of the grab holds more than the bare body (taken beside
            // it, as the body may still flash).
            const QImage grab = Grabs::image(dialog.grab());
            const int scale = grab.width() / dialog.width();
            const QRect note(noteOf(dialog)->mapTo(&dialog, QPoint(0, 0)) * scale, noteOf(dialog)->size() * scale);
            // One pixel to the left of the note, in the same grab, so the reference colour belongs
            // to the same frame of the highlight.
            const QColor body = grab.pixelColor(note.left() - 1, note.center().y());
            int drawn = 0;
            for (int y = note.top(); y <= note.bottom(); ++y)
                for (int x = note.left(); x <= note.right(); ++x)
                    drawn += grab.pixelColor(x, y) != body ? 1 : 0;
            if (drawn == 0)
                ADD_FAILURE() << "the note is not drawn: "
                              << Grabs::keep(grab, QStringLiteral("input-dialog-note")).toStdString();
        }
    }
}

TEST(ZentavoInputDialog, IsApplicationModalWithAMinimumWidth)
{
    ZentavoInputDialog dialog;
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog.minimumWidth(), int(dpiScaled(300)));
    EXPECT_TRUE(dialog.options() & ZentavoDialog::HighlightOnShow);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    // accept and reject without a running exec do nothing (no QDialog::done).
    dialog.show();
    // The dialog is shown but getText is not running a loop for it, so accept must leave it
    // visible.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace zentavo_dialog_test
