// The dialog geometry kept in a versioned settings store of its own for every case: the keys, the
// first opening, stored places on and off the screen, the maximised state through a window-state
// stand-in (the offscreen platform has no window manager to maximise a window, and one screen),
// inheritance from an older version and a round trip through real shown windows.
#include "widgets/dialogs/DialogGeometry.h"

#include "appengine/settings/VersionedSettings.h"

#include "SettingsStore.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dialog_geometry_test {

// Both the raw store and the versioned settings are opened with this name and the same application
// name, so they address the same entries.
const QString Organisation = QStringLiteral("CorvaneTests");

SoftwareVersion version(const char *text)
{
    return SoftwareVersion::fromString(QString::fromLatin1(text));
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The expected place of a dialog centred by default. The size is cut to the available area before
// centring, so a hint 300 pixels too large each way gives exactly that area.
QRect centred(QSize size)
{
    size = size.boundedTo(available().size());
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(available().center());
    return rect;
}

// A dialog whose size hint the case chooses.
class HintedDialog : public QDialog
{
public:
    // The default hint of 335 x 233 is also the size the cases expect when a stored size cannot be
    // used.
    explicit HintedDialog(QSize hint = QSize(335, 233), QWidget *parent = nullptr) : QDialog(parent), m_hint(hint) { }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// Answers the maximised state and the screen of a window as the case sets them, and records the
// maximising with the geometry the widget had at that moment.
class FakeWindowState : public WindowStateAccess
{
public:
    bool isMaximised(const QWidget &) const override { return maximised; }
    QRect normalGeometry(const QWidget &) const override { return normal; }
    // Only records and leaves the widget as it is, so a case can check both how often maximising
    // was asked for and whether the normal geometry had been set before it.
    void maximise(QWidget &widget) override { maximisedAt.push_back(widget.geometry()); }
    // Falls back to the real screen until a case sets a rectangle. A set rectangle is the answer
    // for whichever window is asked about, dialog or parent.
    QRect availableGeometry(const QWidget &window) const override
    {
        return screen ? *screen : WindowStateAccess::availableGeometry(window);
    }

    bool maximised = false;
    QRect normal;
    std::optional<QRect> screen;
    std::vector<QRect> maximisedAt;
};

// Gives each case two views of one store: settings(), which the code under test uses, and raw(),
// which sees the full keys with their version prefix. Data passes between them by syncing, so a
// case syncs after seeding and calls contents() before it reads raw values.
class DialogGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the first call of raw(), which creates a QSettings object and would
        // otherwise do so ahead of the redirection to temporary stores.
        appengine_testing::useTemporarySettingsStores();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The running test's name keeps the entries of one case out of another, and the clearing
        // below removes whatever a store of that name already held.
        application = QStringLiteral("dialog_geometry_%1").arg(info->name());
        raw().clear();
        raw().sync();
    }

    QSettings &raw()
    {
        if (!m_raw)
            m_raw = std::make_unique<QSettings>(Organisation, application);
        return *m_raw;
    }

    void seed(const std::vector<std::pair<QString, QVariant>> &entries)
    {
        for (const auto &[key, value] : entries)
            raw().setValue(key, value);
        raw().sync();
    }

    // Created on first use, so a case can seed entries of an older version before the versioned
    // settings exist.
    VersionedSettings &settings()
    {
        if (!m_settings)
            m_settings = std::make_unique<VersionedSettings>(version("3.6.0"), Organisation, application);
        return *m_settings;
    }

    // Syncs the versioned side first to write out its pending values, then the raw side to pick
    // them up. Several cases call this for the syncing alone and ignore the text.
    QString contents()
    {
        settings().store().sync();
        raw().sync();
        return appengine_testing::storeContents(raw());
    }

    QString application;

private:
    std::unique_ptr<QSettings> m_raw;
    std::unique_ptr<VersionedSettings> m_settings;
};

TEST_F(DialogGeometryTest, ValuesLieBelowTheDialogsName)
{
    struct Case
    {
        QString name;
        QString prefix;
    };
    // An empty name adds no path segment of its own: the values then lie directly below Geometry,
    // without a doubled slash.
    const std::vector<Case> cases = {
        {QStringLiteral("ExportCanvas"), QStringLiteral("3.6.0/Geometry/ExportCanvas/")},
        {QStringLiteral("ExportFixtures"), QStringLiteral("3.6.0/Geometry/ExportFixtures/")},
        {QString(), QStringLiteral("3.6.0/Geometry/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The dialog is never shown and so has no frame yet, which is why the stored position
        // equals the top left corner of the geometry.
        HintedDialog dialog;
        dialog.setGeometry(110, 70, 320, 240);
        saveWidgetGeometry(settings(), &dialog, c.name);
        contents();
        EXPECT_EQ(raw().value(c.prefix + QStringLiteral("Position")).toPoint(), QPoint(110, 70));
        EXPECT_EQ(raw().value(c.prefix + QStringLiteral("Size")).toSize(), QSize(320, 240));
        // Checked separately, because a missing key would also read as false in the next line.
        ASSERT_TRUE(raw().contains(c.prefix + QStringLiteral("Maximised")));
        EXPECT_FALSE(raw().value(c.prefix + QStringLiteral("Maximised")).toBool());
    }
}

TEST_F(DialogGeometryTest, NullWidgetIsLeftAlone)
{
    // The comparison covers the whole store, so a save that wrote even one default entry for the
    // null widget would be noticed.
    const QString before = contents();
    saveWidgetGeometry(settings(), nullptr, QStringLiteral("ExportCanvas"));
    restoreWidgetGeometry(settings(), nullptr, QStringLiteral("ExportCanvas"), QRect(), nullptr);
    EXPECT_EQ(contents().toStdString(), before.toStdString());
}

TEST_F(DialogGeometryTest, FirstOpeningCentresTheSizeHint)
{
    const QString before = contents();
    QWidget parentWindow;
    parentWindow.setGeometry(20, 30, 400, 300);
    struct Case
    {
        const char *name;
        QSize hint;
        bool withParent;
        QRect expected;
    };
    // One negative dimension is enough to discard the whole hint: with (-1, 200) the height of 200
    // is dropped too. With a parent the dialog is centred on the screen and not on the parent's
    // own rectangle.
    const std::vector<Case> cases = {
        {"the hint, no parent", QSize(335, 233), false, centred(QSize(335, 233))},
        {"the hint, centred on the parent's screen", QSize(335, 233), true, centred(QSize(335, 233))},
        {"a negative hint stands for 1024 x 768 within the screen", QSize(-1, 200), false, centred(QSize(1024, 768))},
        {"a hint larger than the screen is bounded", available().size() + QSize(300, 300), false,
         centred(available().size())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HintedDialog dialog(c.hint, c.withParent ? &parentWindow : nullptr);
        FakeWindowState state;
        restoreWidgetGeometry(settings(), &dialog, QStringLiteral("ExportCanvas"), QRect(), nullptr, state);
        EXPECT_EQ(dialog.geometry(), c.expected);
        EXPECT_TRUE(state.maximisedAt.empty());
    }
    // Nothing is written when only defaults were read.
    EXPECT_EQ(contents().toStdString(), before.toStdString());
}

TEST_F(DialogGeometryTest, StoredRectangleIsPutBackOrRecentredWhenOnNoScreen)
{
    const QRect screen = available();
    struct Case
    {
        const char *name;
        QVariant position;
        QVariant size;
        QRect expected;
    };
    // A rectangle that touches no screen keeps its size of 300 x 200 and only gets a new centre.
    QRect offScreen(QPoint(0, 0), QSize(300, 200));
    offScreen.moveCenter(screen.center());
    // An unusable size does not discard the position: (60, 40) stays and the size hint supplies
    // 335 x 233.
    QRect damaged(QPoint(60, 40), QSize(335, 233));
    // The second row starts 10 pixels before the last pixel of the screen, which leaves an 11 x 11
    // corner visible, and that is enough for the place to be kept. The text "junk" does not
    // convert to a size.
    const std::vector<Case> cases = {
        {"on the screen", QPoint(100, 80), QSize(400, 300), QRect(100, 80, 400, 300)},
        {"partly on the screen", screen.bottomRight() - QPoint(10, 10), QSize(300, 200),
         QRect(screen.bottomRight() - QPoint(10, 10), QSize(300, 200))},
        {"on a screen no longer attached", screen.bottomRight() + QPoint(3000, 3000), QSize(300, 200), offScreen},
        {"left of every screen", QPoint(-5000, 100), QSize(300, 200), offScreen},
        {"a damaged size gives way to the size hint", QPoint(60, 40), QStringLiteral("junk"), damaged},
        {"an empty size gives way to the size hint", QPoint(60, 40), QSize(0, 0), damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seed({{QStringLiteral("3.6.0/Geometry/ExportFixtures/Position"), c.position},
              {QStringLiteral("3.6.0/Geometry/ExportFixtures/Size"), c.size}});
        // The versioned settings live on through all rounds of the loop, so they are synced to
        // read the values just seeded over those of the round before.
        settings().store().sync();
        HintedDialog dialog;
        restoreWidgetGeometry(settings(), &dialog, QStringLiteral("ExportFixtures"), QRect(), nullptr);
        EXPECT_EQ(dialog.geometry(), c.expected);
    }
}

TEST_F(DialogGeometryTest, AGivenDefaultRectangleIsUsedAsItIs)
{
    HintedDialog dialog;
    // Nothing is stored, so the given rectangle applies. It is neither centred nor resized to the
    // hint.
    restoreWidgetGeometry(settings(), &dialog, QStringLiteral("ExportCanvas"), QRect(15, 25, 250, 150), nullptr);
    EXPECT_EQ(dialog.geometry(), QRect(15, 25, 250, 150));
}

TEST_F(DialogGeometryTest, ValuesOfAnOlderVersionAreInherited)
{
    // Seeded before settings() is first called, so that the 3.5.0 entries are already there when
    // the 3.6.0 settings are created.
    seed({{QStringLiteral("3.5.0/Geometry/ExportCanvas/Position"), QPoint(90, 60)},
          {QStringLiteral("3.5.0/Geometry/ExportCanvas/Size"), QSize(360, 250)},
          {QStringLiteral("3.5.0/Geometry/ExportCanvas/Maximised"), true}});
    HintedDialog dialog;
    FakeWindowState state;
    restoreWidgetGeometry(settings(), &dialog, QStringLiteral("ExportCanvas"), QRect(), nullptr, state);
    EXPECT_EQ(dialog.geometry(), QRect(90, 60, 360, 250));
    EXPECT_EQ(state.maximisedAt.size(), 1u);
    contents();
    // Reading an inherited value also stores it under the current version, unlike a default, which
    // leaves the store untouched.
    EXPECT_EQ(raw().value(QStringLiteral("3.6.0/Geometry/ExportCanvas/Position")).toPoint(), QPoint(90, 60));
}

TEST_F(DialogGeometryTest, MaximisedDialogKeepsItsNormalPlace)
{
    const QRect normal(120, 90, 500, 350);
    QPoint frameOffset;
    {
        // Shown, so that the window has its frame: the stored position is a frame position.
        HintedDialog dialog;
        // Filling the available area makes the dialog's current geometry differ from the normal
        // one, so the checks below show which of the two was saved.
        dialog.setGeometry(available());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
        // pos() includes the window frame and geometry() does not. With a frame 2 pixels wide at
        // the left and 20 high at the top, the offset would be (-2, -20) and the normal corner
        // (120, 90) would be stored as (118, 70).
        frameOffset = dialog.pos() - dialog.geometry().topLeft();
        FakeWindowState state;
        state.maximised = true;
        state.normal = normal;
        saveWidgetGeometry(settings(), &dialog, QStringLiteral("ExportCanvas"), state);
    }
    contents();
    EXPECT_EQ(raw().value(QStringLiteral("3.6.0/Geometry/ExportCanvas/Position")).toPoint(),
              normal.topLeft() + frameOffset);
    EXPECT_EQ(raw().value(QStringLiteral("3.6.0/Geometry/ExportCanvas/Size")).toSize(), normal.size());
    EXPECT_TRUE(raw().value(QStringLiteral("3.6.0/Geometry/ExportCanvas/Maximised")).toBool());

    // Not shown, so it has no frame and the stored frame position becomes the corner of its
    // geometry. That is why the expected rectangle below is the normal one moved by the frame
    // offset.
    HintedDialog reopened;
    FakeWindowState state;
    restoreWidgetGeometry(settings(), &reopened, QStringLiteral("ExportCanvas"), QRect(), nullptr, state);
    // Maximised last, from the normal place, so that un-maximising goes back there.
    ASSERT_EQ(state.maximisedAt.size(), 1u);
    EXPECT_EQ(state.maximisedAt.front(), normal.translated(frameOffset));
}

TEST_F(DialogGeometryTest, DialogOffItsParentsScreenIsCentredOnTheParent)
{
    QWidget parentWindow;
    parentWindow.setGeometry(100, 50, 401, 301);
    // The parent's size of 401 x 301 gives the inner centre (200, 150), which at the corner (100,
    // 50) is (300, 200) on the screen.
    const QPoint parentCentre = parentWindow.mapToGlobal(parentWindow.rect().center());
    seed({{QStringLiteral("3.6.0/Geometry/ExportFixtures/Position"), QPoint(30, 20)},
          {QStringLiteral("3.6.0/Geometry/ExportFixtures/Size"), QSize(200, 100)}});
    settings().store().sync();
    struct Case
    {
        const char *name;
        std::optional<QRect> parentScreen;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"on the parent's screen it stays", std::nullopt, QRect(30, 20, 200, 100)},
        {"the parent's window on another screen", QRect(3000, 0, 800, 600),
         QRect(parentCentre - QPoint(199 / 2, 99 / 2), QSize(200, 100))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HintedDialog dialog(QSize(335, 233), &parentWindow);
        FakeWindowState state;
        state.screen = c.parentScreen;
        restoreWidgetGeometry(settings(), &dialog, QStringLiteral("ExportFixtures"), QRect(), nullptr, state);
        EXPECT_EQ(dialog.geometry(), c.expected);
    }
}

TEST_F(DialogGeometryTest, ShownDialogComesBackWhereItWas)
{
    QRect shownAt;
    {
        HintedDialog dialog;
        // Nothing is stored yet, so this first opening is centred. The move and resize below then
        // give a place that the defaults could not produce by themselves.
        restoreWidgetGeometry(settings(), &dialog, QStringLiteral("ExportCanvas"), QRect(), nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
        dialog.move(dialog.pos() + QPoint(-17, 11));
        dialog.resize(350, 260);
        // Lets pending move and resize events be handled before the geometry is read as the
        // reference.
        QCoreApplication::processEvents();
        shownAt = dialog.geometry();
        saveWidgetGeometry(settings(), &dialog, QStringLiteral("ExportCanvas"));
    }
    // The first dialog is gone by now, so the place can only come from the settings. Saving the
    // inner corner where a frame position is restored would show up here as a shift by the frame.
    HintedDialog reopened;
    restoreWidgetGeometry(settings(), &reopened, QStringLiteral("ExportCanvas"), QRect(), nullptr);
    reopened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reopened, 20000));
    EXPECT_EQ(reopened.geometry(), shownAt);
    contents();
    EXPECT_FALSE(raw().value(QStringLiteral("3.6.0/Geometry/ExportCanvas/Maximised")).toBool());
}

} // namespace dialog_geometry_test
