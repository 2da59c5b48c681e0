// The camera panel over two recording property models (output and global hidden markers) held by a
// configuration: the title, the five sections under their titles, the genlock rows from the flags
// of 12 and 17, the reset and lock actions (the camera reset moved, never doubled, when another
// model is bound), the hidden-marker lock, the enable matrix while following a stack leader with
// its two overlays, the label columns lined up after a retranslation, and grabs of the panel.
#include "video_panels/CameraPropertiesWidget.h"

#include "video_panels/FrameRemappingPropertiesWidget.h"
#include "video_panels/FrmPropertiesWidget.h"
#include "video_panels/GenlockPhaseOffsetWidget.h"
#include "video_panels/GenlockPropertiesWidget.h"
#include "video_panels/GenlockSourceWidget.h"
#include "video_panels/HiddenMarkerPropertiesWidget.h"
#include "video_panels/QuentEyeWidget.h"
#include "video_panels/QuentWidget.h"
#include "video_panels/VideoPanelEditors.h"

#include "widgets/tests/RecordingPropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "testing/Grabs.h"
#include "vortan_widgets/VortanToolButton.h"
#include "widgets/base/StyledFrame.h"
#include "zentavo_objects/StackingTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace camera_panel_test {

using panel_testing::RecordingPropertyModel;

// A configuration holding the output model under 22 and the hidden-marker model under 28 (either
// may be null), and id 31 registered without a model, as the Nerin platforms do.
class CameraConfiguration : public PlatformConfiguration
{
public:
    // The models are passed as plain pointers and must outlive the configuration. With
    // registerCamera false, id 31 stays unknown, which is different from being registered with
    // null: only the second lets the editor column make the panel.
    CameraConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, AbstractPropertyModel *output,
                        AbstractPropertyModel *markers, bool registerCamera = true)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        registerPropertyModel(PropertyIds::Output, output);
        registerPropertyModel(PropertyIds::HiddenMarkerGlobal, markers);
        if (registerCamera)
            registerPropertyModel(PropertyIds::Camera, nullptr);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// An output model of stack group Camera with the panel's actions.
class OutputModel : public RecordingPropertyModel
{
public:
    // Besides the stack group under 0, the values the tests change are 1, 2 and 3, which together
    // put the panel into following, and 54, the hidden-marker lock. It starts neither following
    // nor locked.
    explicit OutputModel(const QString &title = QStringLiteral("Output"))
        : RecordingPropertyModel(
              {{0, QVariant::fromValue(StackGroup(8))}, {1, 0}, {2, false}, {3, false}, {25, 0}, {54, false}}, title)
    {
        // Action 1 belongs on the lock button, 3 in the tool bar and 4 on the frame remapping
        // button. Both resets carry the same text, so the tests tell them apart by pointer.
        lock = addAction(1, QStringLiteral("Lock"));
        resetCamera = addAction(3, QStringLiteral("Reset To Defaults"));
        resetRemapping = addAction(4, QStringLiteral("Reset To Defaults"));
    }
    QAction *lock;
    QAction *resetCamera;
    QAction *resetRemapping;
};

// The order of the members matters: the factory refers to the log, and the configuration to the
// engine, the factory and both models. The configuration is declared last and so releases its
// share first. A test declares its panel after the rig for the same reason.
struct Rig
{
    // Without output, null is registered under 22. The output member still exists then, but the
    // panel has no way to reach it.
    explicit Rig(bool withOutput = true)
    {
        configuration =
            std::make_shared<CameraConfiguration>(engine, factory, withOutput ? &output : nullptr, &markers);
    }
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    OutputModel output;
    // StarTracker (stored as 2), enabled, on four output frames.
    RecordingPropertyModel markers{{{0, 2}, {1, true}, {3, 4u}}};
    std::shared_ptr<PlatformConfiguration> configuration;
};

// Returns nothing because the ASSERT macros need a void function. The panel must really be on
// screen, since isVisible is false for children of a window that was not shown.
void showAndWait(QWidget &widget)
{
    widget.resize(520, 1400);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// A widget's rectangle on the screen, so that widgets of different parents compare.
QRect onScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Gives a number instead of a yes or no, so that both a leftover action (1 where 0 is expected)
// and a doubled one (2 where 1 is expected) are noticed.
int countOf(const QList<QAction *> &actions, QAction *action)
{
    return int(std::count(actions.begin(), actions.end(), action));
}

TEST(CameraPanelTest, TitleSectionsAndModels)
{
    Rig rig;
    CameraPropertiesWidget panel(rig.configuration);
    showAndWait(panel);
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Camera")) << "never the model's title";
    EXPECT_EQ(panel.stackingAction()->toolTip(), QStringLiteral("Camera Stacking"));
    const QStringList titles = {"Genlock", "Frame Rate Multiplication", "Frame Remapping", "Quent", "Hidden Markers"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panel.sectionTitle(i)->text(), titles[i]);
        EXPECT_EQ(panel.sectionTitle(i)->property("label_style"), QVariant(1));
    }
    // The panel was given only the configuration and found both models there: four sections share
    // the output model from 22, and the hidden-marker section alone takes the one from 28.
    EXPECT_EQ(panel.model(), &rig.output);
    EXPECT_EQ(panel.genlockSection()->model(), &rig.output);
    EXPECT_EQ(panel.frameRateMultiplicationSection()->model(), &rig.output);
    EXPECT_EQ(panel.frameRemappingSection()->model(), &rig.output);
    EXPECT_EQ(panel.shutterSection()->model(), &rig.output);
    EXPECT_EQ(panel.hiddenMarkerSection()->model(), &rig.markers);
    // The buttons must show the model's own action objects; an equal text would not do, as the
    // camera reset reads the same as the remapping reset.
    EXPECT_EQ(panel.frameRemappingResetButton()->defaultAction(), rig.output.resetRemapping);
    EXPECT_EQ(panel.hiddenMarkerLockButton()->defaultAction(), rig.output.lock);
    EXPECT_EQ(countOf(panel.toolBar()->actions(), rig.output.resetCamera), 1);
    EXPECT_EQ(panel.hiddenMarkerSeparator()->frameShape(), QFrame::HLine);

    // The sections stand top to bottom in their order.
    const std::vector<QWidget *> order = {panel.sectionTitle(0),         panel.genlockSection(),
                                          panel.sectionTitle(1),         panel.frameRateMultiplicationSection(),
                                          panel.sectionTitle(2),         panel.frameRemappingSection(),
                                          panel.sectionTitle(3),         panel.shutterSection(),
                                          panel.hiddenMarkerSeparator(), panel.sectionTitle(4),
                                          panel.hiddenMarkerSection()};
    // Each top edge must lie strictly below the one before, so two widgets in the same row fail as
    // well. The index printed on failure is that of the lower widget.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->geometry().top(), order[i]->geometry().top()) << i;
}

TEST(CameraPanelTest, GenlockRowsFollowTheFlagsOfTwelveAndSeventeen)
{
    Rig rig;
    CameraPropertiesWidget panel(rig.configuration);
    showAndWait(panel);
    GenlockPropertiesWidget *genlock = panel.genlockSection();
    // Before any flags are announced both rows are shown, so the cases below start from a known
    // state.
    EXPECT_TRUE(genlock->sourceLabel()->isVisible());
    EXPECT_TRUE(genlock->phaseOffsetLabel()->isVisible());

    struct Case
    {
        const char *name;
        AbstractPropertyModel::Flags source;
        AbstractPropertyModel::Flags phase;
    };
    const AbstractPropertyModel::Flags visible(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    // Hidden keeps the Enabled flag, so the rows can only be reacting to Visible.
    const AbstractPropertyModel::Flags hidden(AbstractPropertyModel::Enabled);
    // The order also tests the way back: the source row returns in the second case, and both rows
    // return in the last one after having been hidden together.
    const std::vector<Case> cases = {
        {"source hidden", hidden, visible},
        {"phase hidden", visible, hidden},
        {"both hidden", hidden, hidden},
        {"both shown", visible, visible},
    };
    for (const Case &c : cases) {
        // Property 12 steers the source row and 17 the phase row. For "source hidden" the label
        // and editor of the source must vanish while both widgets of the phase row stay.
        rig.output.announceFlags(12, c.source);
        rig.output.announceFlags(17, c.phase);
        const bool source = c.source.testFlag(AbstractPropertyModel::Visible);
        const bool phase = c.phase.testFlag(AbstractPropertyModel::Visible);
        EXPECT_EQ(genlock->sourceLabel()->isVisible(), source) << c.name;
        EXPECT_EQ(genlock->sourceWidget()->isVisible(), source) << c.name;
        EXPECT_EQ(genlock->phaseOffsetLabel()->isVisible(), phase) << c.name;
        EXPECT_EQ(genlock->phaseOffsetWidget()->isVisible(), phase) << c.name;
        // The section itself stays visible even with both rows hidden; only its content shrinks.
        EXPECT_TRUE(genlock->isVisible()) << c.name;
    }
}

TEST(CameraPanelTest, WithoutAnOutputModelTheRowsAndActionsAreGone)
{
    Rig rig(false);
    CameraPropertiesWidget panel(rig.configuration);
    showAndWait(panel);
    EXPECT_FALSE(panel.genlockSection()->sourceLabel()->isVisible());
    EXPECT_FALSE(panel.genlockSection()->phaseOffsetLabel()->isVisible());
    EXPECT_EQ(panel.frameRemappingResetButton()->defaultAction(), nullptr);
    EXPECT_EQ(panel.hiddenMarkerLockButton()->defaultAction(), nullptr);
    // Compared by text, because with no output model there is no particular action to look for:
    // any reset action in the tool bar would be wrong.
    for (QAction *action : panel.toolBar()->actions())
        EXPECT_NE(action->text(), QStringLiteral("Reset To Defaults"));
    // A missing output model must not cost the hidden-marker section its own model.
    EXPECT_EQ(panel.hiddenMarkerSection()->model(), &rig.markers);
}

TEST(CameraPanelTest, CameraResetActionMovesAndNeverAppearsTwice)
{
    Rig rig;
    // Declared before the panel, so that it is still alive while the panel, bound to it for a
    // time, is destroyed.
    OutputModel second(QStringLiteral("Second"));
    CameraPropertiesWidget panel(rig.configuration);
    showAndWait(panel);
    panel.setModel(&second);
    EXPECT_EQ(countOf(panel.toolBar()->actions(), rig.output.resetCamera), 0);
    EXPECT_EQ(countOf(panel.toolBar()->actions(), second.resetCamera), 1);
    // The reset action is attached to the panel itself as well as to its tool bar, so rebinding
    // has to take it out of both lists.
    EXPECT_EQ(countOf(panel.actions(), rig.output.resetCamera), 0);
    EXPECT_EQ(panel.frameRemappingResetButton()->defaultAction(), second.resetRemapping);
    EXPECT_EQ(panel.hiddenMarkerLockButton()->defaultAction(), second.lock);
    // QToolButton::setDefaultAction adds the new action but leaves the previous one in the
    // button's action list, so the panel must remove that one itself.
    EXPECT_FALSE(panel.frameRemappingResetButton()->actions().contains(rig.output.resetRemapping))
        << "the old action leaves the button";

    panel.setModel(&rig.output);
    // The second call binds the model that is already bound; it must neither add the reset action
    // again nor lose it.
    panel.setModel(&rig.output);
    EXPECT_EQ(countOf(panel.toolBar()->actions(), rig.output.resetCamera), 1);
    EXPECT_EQ(countOf(panel.toolBar()->actions(), second.resetCamera), 0);
    EXPECT_EQ(countOf(panel.actions(), rig.output.resetCamera), 1);
}

// The enabled state of the hidden-marker controls the matrix looks at.
struct MarkerState
{
    // Three levels are sampled: the section as a whole, its enable box, and the background gain,
    // which stands for the controls that the lock switches off.
    bool section;
    bool enabledBox;
    bool backgroundGain;
    // EXPECT_EQ needs this comparison, and the stream operator below makes a failure print the
    // three states by name.
    bool operator==(const MarkerState &o) const
    {
        return section == o.section && enabledBox == o.enabledBox && backgroundGain == o.backgroundGain;
    }
};

std::ostream &operator<<(std::ostream &out, const MarkerState &s)
{
    return out << "section " << s.section << " enabled box " << s.enabledBox << " gain " << s.backgroundGain;
}

MarkerState markerState(CameraPropertiesWidget &panel)
{
    // The controls are looked up by object name. One that is not found counts as disabled instead
    // of crashing, so a renamed control shows up in the "free" case, which expects all three to be
    // enabled.
    HiddenMarkerPropertiesWidget *markers = panel.hiddenMarkerSection();
    auto *box = markers->findChild<QCheckBox *>(QStringLiteral("enabledEdit"));
    auto *gain = markers->findChild<QWidget *>(QStringLiteral("backgroundGainSpinBox"));
    return {markers->isEnabled(), box && box->isEnabled(), gain && gain->isEnabled()};
}

TEST(CameraPanelTest, LockAndFollowingMatrix)
{
    Rig rig;
    CameraPropertiesWidget panel(rig.configuration);
    showAndWait(panel);
    struct Case
    {
        const char *name;
        bool locked;
        bool following;
        bool cameraSections;
        MarkerState markers;
    };
    // The lock switches off the gain but leaves the enable box usable. Following switches off
    // both, yet the section widget stays enabled, and the lock then makes no further difference.
    // The last row repeats the first to prove that everything is restored.
    const std::vector<Case> cases = {
        {"free", false, false, true, {true, true, true}},
        {"locked", true, false, true, {true, true, false}},
        {"following", false, true, false, {true, false, false}},
        {"locked and following", true, true, false, {true, false, false}},
        {"free again", false, false, true, {true, true, true}},
    };
    for (const Case &c : cases) {
        // All four values are announced in every case, so no case depends on what the one before
        // it left behind.
        rig.output.announce(54, c.locked);
        rig.output.announce(1, c.following ? 1 : 0);
        rig.output.announce(2, c.following);
        rig.output.announce(3, c.following);
        // Lets queued updates finish before the states and overlays are read.
        QApplication::processEvents();
        // The casts give the braced list one element type; the sections are of four different
        // classes, from which the loop could not deduce it.
        for (QWidget *section :
             {static_cast<QWidget *>(panel.genlockSection()),
              static_cast<QWidget *>(panel.frameRateMultiplicationSection()),
              static_cast<QWidget *>(panel.frameRemappingSection()), static_cast<QWidget *>(panel.shutterSection())})
            EXPECT_EQ(section->isEnabled(), c.cameraSections) << c.name << " " << section->objectName().toStdString();
        EXPECT_EQ(markerState(panel), c.markers) << c.name;
        // Following brings one overlay for the camera sections and one for the marker controls,
        // and both must be gone again in "free again". The lock by itself brings none.
        EXPECT_EQ(panel.overlays().size(), c.following ? 2 : 0) << c.name;
        // In Qt a disabled parent disables all its children. The marker section stays enabled
        // while following, so the sections are disabled one by one and never through the content
        // widget.
        EXPECT_TRUE(panel.contentWidget()->isEnabled()) << c.name;
        EXPECT_TRUE(panel.hiddenMarkerLockButton()->isEnabled()) << c.name << ": its action keeps the model's state";
        EXPECT_EQ(rig.output.resetCamera->isEnabled(), !c.following) << c.name;
    }
    // Announced values travel from the model to the editors only; a recorded call would mean that
    // an editor wrote a shown value back.
    EXPECT_TRUE(rig.output.calls.empty()) << "nothing was written";
}

TEST(CameraPanelTest, OverlaysCoverTheCameraSectionsAndTheMarkerBandButNotTheLock)
{
    Rig rig;
    CameraPropertiesWidget panel(rig.configuration);
    showAndWait(panel);
    QApplication::processEvents();
    // Taken before following starts, for the comparison with the covered panel at the end.
    const QImage free = Grabs::image(panel.grab());
    rig.output.announce(1, 1);
    rig.output.announce(2, true);
    rig.output.announce(3, true);
    QApplication::processEvents();
    const QList<StackingOverlayWidget *> overlays = panel.overlays();
    ASSERT_EQ(overlays.size(), 2);
    QWidget *content = panel.contentWidget();
    // The checks rely on the order of the list: the camera overlay comes first, the marker overlay
    // second.
    const QRect camera = onScreen(overlays[0]);
    const QRect markers = onScreen(overlays[1]);
    const QRect separator = onScreen(panel.hiddenMarkerSeparator());
    const QRect lock = onScreen(panel.hiddenMarkerLockButton());
    const QRect reset = onScreen(panel.frameRemappingResetButton());
    const QImage following = Grabs::image(panel.grab());
    // The image is kept before the checks so that each failure message can name it.
    const std::string kept = Grabs::keep(following, QStringLiteral("CameraPanelFollowing")).toStdString();
    EXPECT_EQ(camera.top(), onScreen(content).top()) << kept;
    // QRect::bottom is the last row inside the rectangle: top 100 with height 50 gives 149.
    // Equality therefore means that the overlay includes the first row of the separator line and
    // ends there.
    EXPECT_EQ(camera.bottom(), separator.top()) << "down to the line's top row; " << kept;
    EXPECT_TRUE(camera.contains(onScreen(panel.shutterSection()))) << kept;
    EXPECT_TRUE(camera.contains(onScreen(panel.genlockSection()))) << kept;
    EXPECT_TRUE(camera.contains(reset)) << kept;
    // The lock button lies outside both overlays, so it stays in view and within reach while the
    // unit follows.
    EXPECT_FALSE(camera.intersects(lock)) << kept;
    EXPECT_FALSE(markers.intersects(lock)) << kept;
    // The marker band: from the section's top down to the StarTracker "Marker Gain" row.
    HiddenMarkerPropertiesWidget *section = panel.hiddenMarkerSection();
    const QRect gainLabel = onScreen(section->starTrackerGainLabel());
    // The overlay may begin up to one row spacing above or below the section's top edge.
    EXPECT_LE(std::abs(markers.top() - onScreen(section).top()), section->gridLayout()->verticalSpacing()) << kept;
    EXPECT_GE(markers.bottom(), gainLabel.bottom()) << kept;
    // With a label bottom of 500 and a spacing of 6, the overlay may end at 500 to 506: the gain
    // row is covered completely, and the overlay stops within the gap below it.
    EXPECT_LT(markers.bottom(), gainLabel.bottom() + section->gridLayout()->verticalSpacing() + 1)
        << "the seed row stays uncovered; " << kept;
    EXPECT_GT(markers.top(), camera.bottom()) << kept;
    // Correct rectangles alone would also pass with overlays that paint nothing, so the two images
    // must differ.
    EXPECT_FALSE(free == following) << "the overlays are drawn; " << kept;
}

TEST(CameraPanelTest, LabelColumnsLineUpAfterARetranslation)
{
    Rig rig;
    CameraPropertiesWidget panel(rig.configuration);
    showAndWait(panel);
    QApplication::processEvents();
    // Reads the minimum width of column 0 in each section. The shutter section keeps its labels in
    // the viewer layout, so that one is asked instead of the section's own layout.
    const auto columns = [&panel] {
        std::vector<int> widths;
        for (QWidget *section : {static_cast<QWidget *>(panel.genlockSection()),
                                 static_cast<QWidget *>(panel.frameRateMultiplicationSection()),
                                 static_cast<QWidget *>(panel.frameRemappingSection())})
            widths.push_back(static_cast<QGridLayout *>(section->layout())->columnMinimumWidth(0));
        widths.push_back(panel.shutterSection()->viewerLayout()->columnMinimumWidth(0));
        return widths;
    };
    const std::vector<int> before = columns();
    // A grid column has minimum width 0 until someone sets it, so a positive value shows that the
    // alignment has already run.
    EXPECT_GT(before[0], 0);
    for (int width : before)
        EXPECT_EQ(width, before[0]);
    // The common width must also hold the widest label of the two sections whose labels are not
    // all in the columns read above.
    EXPECT_GE(before[0], panel.shutterSection()->labelColumnWidth());
    EXPECT_GE(before[0], panel.hiddenMarkerSection()->labelColumnWidth());

    // A wider label (a larger font here; the language change itself sets the texts again): the
    // alignment queued by the retranslation follows it.
    QLabel *source = panel.genlockSection()->sourceLabel();
    QFont font = source->font();
    // QFontInfo gives the size really used; QFont::pixelSize returns -1 for a font set in points.
    const int pixels = QFontInfo(font).pixelSize();
    // Tries 2, 3, 4 times the original size until the label is more than 10 pixels wider than the
    // old column. The limit of 20 ends the loop if the font change has no effect.
    for (int scale = 2; source->sizeHint().width() <= before[0] + 10 && scale < 20; ++scale) {
        font.setPixelSize(pixels * scale);
        source->setFont(font);
    }
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once, so the texts are set again before the width is measured. The
    // alignment is only queued by then and runs in processEvents below.
    QApplication::sendEvent(&panel, &change);
    const int wide = source->sizeHint().width();
    // If the label had not outgrown the old column, the equalities below would hold without any
    // new alignment, so the test stops here.
    ASSERT_GT(wide, before[0]);
    QApplication::processEvents();
    const std::vector<int> after = columns();
    for (int width : after)
        EXPECT_EQ(width, after[0]);
    // The column takes exactly the width of the widest label, with nothing added, in each section.
    EXPECT_EQ(after[0], wide);
    EXPECT_EQ(panel.hiddenMarkerSection()->gridLayout()->columnMinimumWidth(0), wide);

    // The right edges of the label columns fall on one line in the grab.
    QApplication::processEvents();
    const QImage grab = Grabs::image(panel.grab());
    const std::string kept = Grabs::keep(grab, QStringLiteral("CameraPanelColumns")).toStdString();
    // Equal column widths do not yet mean aligned labels, because margins and nesting shift each
    // grid. The right edges are therefore compared in screen coordinates, after the layouts have
    // had an event pass to apply the new widths.
    const int right = onScreen(source).right();
    EXPECT_EQ(onScreen(panel.shutterSection()->viewerLabel()).right(), right) << kept;
    EXPECT_EQ(onScreen(panel.frameRateMultiplicationSection()->multiplierLabel()).right(), right) << kept;
    EXPECT_EQ(onScreen(panel.frameRemappingSection()->enableLabel()).right(), right) << kept;
    EXPECT_EQ(onScreen(panel.shutterSection()->eyeWidget()->form().insertDarkTimeLabel).right(), right) << kept;
    EXPECT_EQ(onScreen(panel.hiddenMarkerSection()->starTrackerGainLabel()).right(), right) << kept;
}

TEST(CameraPanelTest, EditorColumnMakesThePanelWhereTheConfigurationRegistersIt)
{
    // The factories must be in place before createEditor is asked for the camera id.
    installVideoPanelEditors();
    Rig rig;
    // The factory makes the panel without a parent, so the test owns it. Declared after the rig,
    // it is destroyed before the models it shows.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, PropertyIds::Camera));
    EXPECT_NE(dynamic_cast<CameraPropertiesWidget *>(made.get()), nullptr);

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    // This configuration has both models, under 22 and 28, but does not register 31. The
    // registration alone decides, so the factory returns null although a camera panel would find
    // its models here.
    auto other = std::make_shared<CameraConfiguration>(engine, factory, &rig.output, &rig.markers, false);
    made.reset(PropertyEditorsWidget::createEditor(other, PropertyIds::Camera));
    EXPECT_EQ(made, nullptr) << "a platform without the camera panel";
}

} // namespace camera_panel_test
