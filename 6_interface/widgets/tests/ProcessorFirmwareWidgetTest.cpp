/*
 * Tests the firmware page and the delegate that draws and handles its rows, in two layers. The
 * first group gives the row delegate hand-made options, events and one-row models, so its
 * geometry, clicks and painting are checked without a page or a library. The second group builds
 * the page over a library in a temporary root and sends mouse events to the list's viewport. In
 * both layers the calls that reach the application end up as strings in a recording delegate,
 * which the tests compare in order. Page tests write packages first, then create the library, then
 * show the page, because indexing reads the files and the page takes its model when it is built.
 */
#include "widgets/settings/ProcessorFirmwareWidget.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "firmware/tests/PackageTestSupport.h"
#include "testing/Grabs.h"
#include "widgets/settings/ProcessorFirmwareDelegate.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

using firmware_testing::entriesOfModel;
using firmware_testing::ScopedModel;
using firmware_testing::UnitRoot;
using firmware_testing::VarroOrlenTag;
using firmware_testing::writePackage;

// Records each call the page makes on the application's firmware delegate.
class RecordingFirmwareDelegate : public ProcessorFirmwareDelegate
{
public:
    void importFirmware() override { calls << QStringLiteral("import"); }
    void reloadFirmware(const QString &path) override { calls << QStringLiteral("reload ") + path; }
    void deleteFirmware(const QString &path, bool skipConfirmation) override
    {
        // The flag becomes part of the string, so a click that skipped the confirmation would fail
        // against the expected " confirm" entries.
        calls << QStringLiteral("delete ") + path + (skipConfirmation ? " skip" : " confirm");
    }

    QStringList calls;
};

// Installs the recording delegate (or none) as the application's for the life of the object.
class ScopedFirmwareProvider
{
public:
    // Keeps only the pointer, so the delegate has to outlive this object. A null pointer installs
    // a provider that answers with no delegate.
    explicit ScopedFirmwareProvider(ProcessorFirmwareDelegate *delegate)
    {
        ProcessorFirmwareDelegate::setApplicationProvider([delegate] { return delegate; });
    }
    // Resets to an empty provider rather than to an earlier one, so these objects are not meant to
    // be nested.
    ~ScopedFirmwareProvider() { ProcessorFirmwareDelegate::setApplicationProvider({}); }
    // A copy's destructor would clear the provider while the first object is still in scope, so
    // copying is ruled out.
    ScopedFirmwareProvider(const ScopedFirmwareProvider &) = delete;
    ScopedFirmwareProvider &operator=(const ScopedFirmwareProvider &) = delete;
};

// Starts at the origin, so row coordinates double as pixel coordinates in the painted images.
// QRect::right() is 299 here, not 300, and the expected button positions build on that.
const QRect RowRect(0, 0, 300, 50);

// Builds the option a view would hand to the delegate. Hover is expressed only through
// State_MouseOver, and the fixed highlight colour gives the painting tests an exact value to look
// for.
QStyleOptionViewItem rowOption(const QRect &rect, bool hovered)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    if (hovered) {
        option.state |= QStyle::State_MouseOver;
    }
    option.palette.setColor(QPalette::Highlight, QColor(10, 20, 200));
    option.palette.setColor(QPalette::HighlightedText, Qt::white);
    return option;
}

// One row holding a name, a path and a version.
std::unique_ptr<QStandardItemModel> oneRowModel(const QString &name, const QVariant &version)
{
    // The path is the name behind "/packages/", which is where the "/packages/a.fw" in the
    // expected calls comes from. No such file is needed, since the delegate is only asked to pass
    // the path on. An invalid QVariant as version stands for a row without one.
    auto model = std::make_unique<QStandardItemModel>(1, 1);
    model->setData(model->index(0, 0), name, Qt::DisplayRole);
    model->setData(model->index(0, 0), QStringLiteral("/packages/") + name, ProcessorFirmwareLibrary::PathRole);
    model->setData(model->index(0, 0), version, ProcessorFirmwareLibrary::VersionRole);
    return model;
}

// One mouse event with the call it should cause and the value editorEvent() should return. The two
// are separate because a false return leaves the event to the view, for instance for selecting the
// row.
struct ClickCase
{
    const char *name;
    QEvent::Type type;
    QPoint point;
    const char *call; // nullptr: no call
    bool consumed;
};

// Runs each event against the delegate twice, with and without hover, and expects the same
// outcome: the button areas react even while their pictures are not drawn.
TEST(FirmwareFileDelegate, PressAndDoubleClickTable)
{
    RecordingFirmwareDelegate recorder;
    FirmwareFileDelegate delegate(&recorder);
    const QRect deleteRect = delegate.deleteButtonRect(RowRect);
    const QRect reloadRect = delegate.reloadButtonRect(RowRect);
    // The pictures are 32 pixels at the test's density, centred in 40 x 50 cells at the right end.
    ASSERT_EQ(deleteRect.size(), QSize(32, 32));
    // With right() at 299 the delete picture starts at x = 299 + 4 - 40 = 263 and covers 263 to
    // 294. The top of 9 is (50 - 32) / 2.
    EXPECT_EQ(deleteRect.topLeft(), QPoint(RowRect.right() + 4 - 40, 9));
    // Starts at x = 227 and covers 227 to 258, which leaves the four pixels 259 to 262 between the
    // pictures. The case "press between the buttons" hits x = 260 in that gap.
    EXPECT_EQ(reloadRect.topLeft(), QPoint(RowRect.right() + 4 - 76, 9));
    EXPECT_FALSE(deleteRect.intersects(reloadRect));

    // Lies well left of both buttons. A press here must stay unconsumed so the view can select the
    // row, while a double-click reloads.
    const QPoint middle(120, 25);
    const std::vector<ClickCase> cases = {
        {"press on delete", QEvent::MouseButtonPress, deleteRect.center(), "delete /packages/a.fw confirm", true},
        {"double-click on delete", QEvent::MouseButtonDblClick, deleteRect.center(), "delete /packages/a.fw confirm",
         true},
        {"press on delete's corner", QEvent::MouseButtonPress, deleteRect.bottomRight(),
         "delete /packages/a.fw confirm", true},
        {"press on reload", QEvent::MouseButtonPress, reloadRect.center(), "reload /packages/a.fw", true},
        {"double-click on reload", QEvent::MouseButtonDblClick, reloadRect.center(), "reload /packages/a.fw", true},
        {"press on the middle", QEvent::MouseButtonPress, middle, nullptr, false},
        {"double-click on the middle", QEvent::MouseButtonDblClick, middle, "reload /packages/a.fw", true},
        {"double-click on the name", QEvent::MouseButtonDblClick, QPoint(45, 10), "reload /packages/a.fw", true},
        {"press between the buttons", QEvent::MouseButtonPress, QPoint(reloadRect.right() + 2, 25), nullptr, false},
        {"release on delete", QEvent::MouseButtonRelease, deleteRect.center(), nullptr, false},
        {"move over reload", QEvent::MouseMove, reloadRect.center(), nullptr, false},
    };
    const auto model = oneRowModel(QStringLiteral("a.fw"), QVariant::fromValue(SoftwareVersion(1, 2, 0)));
    for (const bool hovered : {false, true}) {
        for (const ClickCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (hovered ? " (hovered)" : " (buttons not drawn)"));
            // The recorder is shared by all cases, so it is emptied first and each comparison sees
            // the calls of one event only.
            recorder.calls.clear();
            // The offset makes the position fractional, as mouse positions can be, while the
            // nearest pixel stays the case's point: the corner (294, 40) is sent as (294.3, 39.6).
            // A move carries no causing button, as in Qt's own move events.
            QMouseEvent event(c.type, QPointF(c.point) + QPointF(0.3, -0.4), Qt::LeftButton,
                              c.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            EXPECT_EQ(delegate.editorEvent(&event, model.get(), rowOption(RowRect, hovered), model->index(0, 0)),
                      c.consumed);
            EXPECT_EQ(recorder.calls, c.call ? QStringList{c.call} : QStringList());
        }
    }
}

// With a null firmware delegate even a hit on the delete button must return false, so the event
// goes on to the view instead of being swallowed without effect.
TEST(FirmwareFileDelegate, WithoutFirmwareDelegateClicksOnlyFallThrough)
{
    FirmwareFileDelegate delegate(nullptr);
    const auto model = oneRowModel(QStringLiteral("a.fw"), QVariant());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        QMouseEvent event(type, QPointF(delegate.deleteButtonRect(RowRect).center()), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        EXPECT_FALSE(delegate.editorEvent(&event, model.get(), rowOption(RowRect, true), model->index(0, 0)));
    }
}

TEST(FirmwareFileDelegate, EveryRowAsksForTheSameSize)
{
    FirmwareFileDelegate delegate(nullptr);
    // Covers an empty name, a short one and one of 303 characters. The hint must be 150 x 50 for
    // each, although the option's rectangle is 300 wide, so neither the text nor the current width
    // may influence it.
    for (const QString &name : {QString(), QStringLiteral("a.fw"), QString(300, QLatin1Char('n')) + ".fw"}) {
        const auto model = oneRowModel(name, QVariant());
        EXPECT_EQ(delegate.sizeHint(rowOption(RowRect, false), model->index(0, 0)), QSize(150, 50));
    }
}

// Paints one row onto a transparent image, so a pixel the delegate leaves alone stays recognisable
// as transparent.
QImage paintedRow(const FirmwareFileDelegate &delegate, const QModelIndex &index, bool hovered)
{
    QImage image(RowRect.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    delegate.paint(&painter, rowOption(RowRect, hovered), index);
    // Ends the painting while the image is still local, so no painter is active on the image that
    // is returned.
    painter.end();
    return image;
}

TEST(FirmwareFileDelegate, HoverFillsTheRowAndDrawsTheButtons)
{
    FirmwareFileDelegate delegate(nullptr);
    // 200 wide letters cannot fit in 300 pixels, which forces the delegate to deal with a name
    // that would otherwise run under the buttons.
    const QString longName = QString(200, QLatin1Char('w'));
    const auto model = oneRowModel(longName, QVariant::fromValue(SoftwareVersion(1, 2, 0)));
    const QModelIndex index = model->index(0, 0);
    const QRect deleteRect = delegate.deleteButtonRect(RowRect);
    const QRect reloadRect = delegate.reloadButtonRect(RowRect);
    const QColor highlight(10, 20, 200);

    const QImage plain = paintedRow(delegate, index, false);
    // The pixel (299, 0) lies right of the delete picture, which ends at x = 294, and above its
    // top at y = 9. Only a fill of the whole row would colour it.
    EXPECT_TRUE(Grabs::pixelIs(plain, QPoint(RowRect.right(), 0), Qt::transparent, "firmware_row_plain"))
        << "nothing is filled without hover";
    EXPECT_TRUE(Grabs::regionIs(plain, QRect(0, 0, 2, 50), Qt::transparent, "firmware_row_plain"));

    const QImage hovered = paintedRow(delegate, index, true);
    EXPECT_TRUE(Grabs::pixelIs(hovered, QPoint(RowRect.right(), 0), highlight, "firmware_row_hovered"));
    // The two leftmost columns are free of text over the full height, so together with the right
    // corner they show that the fill spans the row.
    EXPECT_TRUE(Grabs::regionIs(hovered, QRect(0, 0, 2, 50), highlight, "firmware_row_hovered"));
    // The long name stops short of the buttons: the gap left of the reload button keeps the fill.
    EXPECT_TRUE(Grabs::regionIs(hovered, QRect(RowRect.right() - 75, 0, 2, 50), highlight, "firmware_row_hovered"));
    // The buttons' pictures cover their areas' centres.
    EXPECT_NE(hovered.pixelColor(deleteRect.center()), highlight);
    EXPECT_NE(hovered.pixelColor(reloadRect.center()), highlight);
    EXPECT_TRUE(Grabs::pixelIs(plain, deleteRect.center(), Qt::transparent, "firmware_row_plain"))
        << "no buttons without hover";
}

TEST(FirmwareFileDelegate, VersionTextFollowsTheVersionData)
{
    FirmwareFileDelegate delegate(nullptr);
    // The row drawn for version 0.0.0 serves as the reference picture. Comparing whole images
    // avoids depending on the font or on the exact wording of the version text.
    const auto reference = oneRowModel(QStringLiteral("a.fw"), QVariant::fromValue(SoftwareVersion(0, 0, 0)));
    const QImage zero = paintedRow(delegate, reference->index(0, 0), false);
    const auto bad = oneRowModel(QStringLiteral("a.fw"), QStringLiteral("not a version"));
    EXPECT_TRUE(Grabs::sameImage(paintedRow(delegate, bad->index(0, 0), false), zero, "firmware_row_bad_version"))
        << "data that is not a version shows the all-zero version";
    const auto real = oneRowModel(QStringLiteral("a.fw"), QVariant::fromValue(SoftwareVersion(3, 4, 0)));
    // Guards the comparison above: a delegate that drew no version at all would also give equal
    // pictures for the bad and the zero version.
    EXPECT_NE(paintedRow(delegate, real->index(0, 0), false), zero);
}

// Lets the library's indexing job end and its queued result arrive.
void finishFirmwareIndexing()
{
    // Waiting comes first, because the job has to finish before its result is certain to be in the
    // event queue. The repeated passes then leave room for events that are posted while earlier
    // ones are handled.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// Holds what a page test needs: the temporary root, the selected model, the recorder, the model
// tester and the page. The recorder is a member, so it outlives a ScopedFirmwareProvider declared
// in a test body. That provider is gone before TearDown() destroys the page.
class FirmwarePage : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    void TearDown() override
    {
        // The page and the tester both refer to the library, so they go before it. The library is
        // a single application-wide instance and has to be destroyed here, or the next test would
        // start with its rows.
        page.reset();
        tester.reset();
        ProcessorFirmwareLibrary::destroyInstance();
    }

    void writeVarro(const QString &path, const QString &version)
    {
        // The packages are built for model 3, the same number the fixture's ScopedModel holds. A
        // failed assertion here leaves only this helper: the test is marked as failed but its body
        // goes on.
        ASSERT_TRUE(writePackage(path, entriesOfModel(3, version), QByteArray(VarroOrlenTag, 4)));
    }
    // Files written here before createLibrary() are picked up by indexing. Files under
    // outsidePath() get in only through importFile().
    QString libraryPath(const QString &name) const { return root.path("/mnt/firmware/" + name); }
    QString outsidePath(const QString &name) const { return root.path("/media/usb/" + name); }

    ProcessorFirmwareLibrary *createLibrary()
    {
        // Creates the instance before any page, since a page built without a library has a null
        // model and the tests rely on the rows being ready.
        ProcessorFirmwareLibrary *library = ProcessorFirmwareLibrary::createInstance();
        // Attached before the indexing result is delivered, so the row changes of that delivery
        // are checked too. In Fatal mode an inconsistent model ends the test program instead of
        // failing a single expectation.
        tester =
            std::make_unique<QAbstractItemModelTester>(library, QAbstractItemModelTester::FailureReportingMode::Fatal);
        finishFirmwareIndexing();
        return library;
    }

    void showPage()
    {
        // The page is given a size and shown so that the list is laid out by the time rowRect()
        // asks for row positions.
        page = std::make_unique<ProcessorFirmwareWidget>();
        page->resize(400, 300);
        page->show();
    }

    // Press, release, double-click and release at the point of the list's viewport, as a real
    // double-click arrives.
    void doubleClickList(const QPoint &point)
    {
        QWidget *viewport = page->libraryList->viewport();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // The last button argument is the state after the event, so a release reports no
            // button held. The events are sent rather than posted, which means the recorded calls
            // are complete when this helper returns.
            QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    void pressList(const QPoint &point)
    {
        QWidget *viewport = page->libraryList->viewport();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    QRect rowRect(int row) const { return page->libraryList->visualRect(page->libraryList->model()->index(row, 0)); }
    FirmwareFileDelegate *rowDelegate() const
    {
        // Gives null if the list uses some other delegate. The form test asserts that it is not
        // null, and the click tests depend on that.
        return qobject_cast<FirmwareFileDelegate *>(page->libraryList->itemDelegate());
    }

    UnitRoot root;
    ScopedModel model{3};
    RecordingFirmwareDelegate recorder;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<ProcessorFirmwareWidget> page;
};

TEST_F(FirmwarePage, BuildsItsFormOverTheLibrary)
{
    ScopedFirmwareProvider provider(&recorder);
    ProcessorFirmwareLibrary *library = createLibrary();
    showPage();
    EXPECT_EQ(page->libraryList->model(), library);
    ASSERT_NE(rowDelegate(), nullptr);
    EXPECT_EQ(rowDelegate()->parent(), page.get());
    EXPECT_TRUE(page->libraryList->hasMouseTracking());
    EXPECT_TRUE(page->libraryList->viewport()->testAttribute(Qt::WA_Hover));
    // The colours are read from the Inactive and Disabled groups, so the styling has to cover more
    // than the active window.
    EXPECT_EQ(page->libraryList->palette().color(QPalette::Inactive, QPalette::Base), QColor(Qt::transparent));
    EXPECT_EQ(page->libraryList->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(page->chooseLabel->property("label_style").toInt(), 1);
    EXPECT_EQ(page->browseLabel->property("label_style").toInt(), 1);
    EXPECT_EQ(page->firmwareVersionLabel->property("label_style").toInt(), 2);
    EXPECT_TRUE(page->firmwareVersionLabel->text().contains(" (Revision "))
        << page->firmwareVersionLabel->text().toStdString();
    EXPECT_EQ(page->label->text(), "Current version is");
    EXPECT_EQ(page->browseButton->text(), "Browse...");
    EXPECT_EQ(page->gridLayout->contentsMargins(), QMargins());
}

// Takes the label through an insertion, a removal and a reset of the model. Each check follows its
// call directly, without an event loop pass in between, so the label must be up to date when the
// library call returns.
TEST_F(FirmwarePage, ChooseLabelFollowsTheLibraryRows)
{
    ProcessorFirmwareLibrary *library = createLibrary();
    showPage();
    // isVisibleTo() asks whether the label would show along with the page, so the result reflects
    // the label's own hiding and not the state of the window.
    EXPECT_FALSE(page->chooseLabel->isVisibleTo(page.get())) << "an empty library hides the label";
    EXPECT_TRUE(page->libraryList->isVisibleTo(page.get()));

    writeVarro(outsidePath("a.fw"), "1.0");
    QString error;
    ASSERT_TRUE(library->importFile(outsidePath("a.fw"), &error)) << error.toStdString();
    EXPECT_TRUE(page->chooseLabel->isVisibleTo(page.get())) << "the first import shows it";

    ASSERT_TRUE(library->removeFile(libraryPath("a.fw")));
    EXPECT_FALSE(page->chooseLabel->isVisibleTo(page.get())) << "deleting the last package hides it";

    // A row has to be present again before clear(). Otherwise the label would already be hidden
    // and the check would prove nothing.
    writeVarro(outsidePath("b.fw"), "2.0");
    ASSERT_TRUE(library->importFile(outsidePath("b.fw"), &error)) << error.toStdString();
    library->clear();
    EXPECT_FALSE(page->chooseLabel->isVisibleTo(page.get())) << "a reset is followed too";
}

TEST_F(FirmwarePage, WithoutLibraryTheLabelIsLeftAlone)
{
    showPage();
    EXPECT_EQ(page->libraryList->model(), nullptr);
    EXPECT_TRUE(page->chooseLabel->isVisibleTo(page.get()));
    // An explicit refresh with no model must neither fail nor treat the missing library as an
    // empty one, which would hide the label.
    page->refreshWidgets();
    EXPECT_TRUE(page->chooseLabel->isVisibleTo(page.get()));
}

TEST_F(FirmwarePage, RowClicksReachTheApplicationWithTheRowsPackage)
{
    writeVarro(libraryPath("a.fw"), "1.0");
    writeVarro(libraryPath("b.fw"), "2.0");
    ScopedFirmwareProvider provider(&recorder);
    createLibrary();
    showPage();
    ASSERT_EQ(page->libraryList->model()->rowCount(), 2);
    const QRect second = rowRect(1);
    // The offsets used below, such as 10 pixels below the row's top, and the button areas assume
    // this row height.
    ASSERT_EQ(second.height(), 50);
    // The path is read from the model rather than written out, so the test does not depend on the
    // order in which the two packages are listed.
    const QString secondPath =
        page->libraryList->model()->index(1, 0).data(ProcessorFirmwareLibrary::PathRole).toString();
    EXPECT_EQ(secondPath, libraryPath(page->libraryList->model()->index(1, 0).data().toString()));

    pressList(QPoint(second.left() + 120, second.center().y()));
    EXPECT_EQ(recorder.calls, QStringList()) << "a press on the middle only selects";
    EXPECT_TRUE(page->libraryList->selectionModel()->isSelected(page->libraryList->model()->index(1, 0)));

    // The press above left the row selected. Clearing it lets the later check show that the
    // double-click's own first press selects.
    page->libraryList->clearSelection();
    // The press on the name is not consumed and only selects, and the double-click event then
    // reloads, so the four events give exactly one call.
    doubleClickList(QPoint(second.left() + 60, second.top() + 10));
    EXPECT_EQ(recorder.calls, QStringList{"reload " + secondPath}) << "a double-click on the name reloads once";
    EXPECT_TRUE(page->libraryList->selectionModel()->isSelected(page->libraryList->model()->index(1, 0)))
        << "its first press selects";

    recorder.calls.clear();
    // Here both the press and the double-click event hit the button, so two calls are expected,
    // each still asking for confirmation.
    doubleClickList(rowDelegate()->deleteButtonRect(second).center());
    EXPECT_EQ(recorder.calls, QStringList({"delete " + secondPath + " confirm", "delete " + secondPath + " confirm"}))
        << "both presses of a double-click on delete delete, neither reloads";

    recorder.calls.clear();
    pressList(rowDelegate()->reloadButtonRect(rowRect(0)).center());
    EXPECT_EQ(recorder.calls,
              QStringList{"reload " +
                          page->libraryList->model()->index(0, 0).data(ProcessorFirmwareLibrary::PathRole).toString()})
        << "the reload button acts without hover";
}

TEST_F(FirmwarePage, BrowseAndShowingClearTheSelection)
{
    writeVarro(libraryPath("a.fw"), "1.0");
    ScopedFirmwareProvider provider(&recorder);
    createLibrary();
    showPage();
    // Selects through the selection model, so no mouse event can add a call to the recorder.
    page->libraryList->selectionModel()->select(page->libraryList->model()->index(0, 0), QItemSelectionModel::Select);
    page->browseButton->click();
    EXPECT_EQ(recorder.calls, QStringList{"import"});
    EXPECT_FALSE(page->libraryList->selectionModel()->hasSelection());

    page->libraryList->selectionModel()->select(page->libraryList->model()->index(0, 0), QItemSelectionModel::Select);
    // show() does nothing on a visible widget, so the page is hidden first to make it go through
    // being shown again.
    page->hide();
    page->show();
    EXPECT_FALSE(page->libraryList->selectionModel()->hasSelection()) << "showing the page again clears it";
}

TEST_F(FirmwarePage, WithoutFirmwareDelegateThePageOnlyLists)
{
    writeVarro(libraryPath("a.fw"), "1.0");
    createLibrary();
    showPage();
    page->libraryList->selectionModel()->select(page->libraryList->model()->index(0, 0), QItemSelectionModel::Select);
    // Without an application delegate there is nothing to import with, yet the button still clears
    // the selection.
    page->browseButton->click();
    EXPECT_FALSE(page->libraryList->selectionModel()->hasSelection());
    // Double-clicks on the buttons fall through to the list and leave the package in place.
    doubleClickList(rowDelegate()->deleteButtonRect(rowRect(0)).center());
    doubleClickList(rowDelegate()->reloadButtonRect(rowRect(0)).center());
    // The row count shows that the clicks on delete removed nothing from the library.
    EXPECT_EQ(page->libraryList->model()->rowCount(), 1);
    EXPECT_EQ(recorder.calls, QStringList());
}

} // namespace
