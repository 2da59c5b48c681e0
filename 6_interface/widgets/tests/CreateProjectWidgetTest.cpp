// The new-project form over real platform definitions and a project library on a temporary unit
// root: the file it would create, the overwrite question, the sections per feature set, the
// low-latency rule, the capacity refusals and the keys. A recording delegate stands in for the
// application object.
#include "widgets/project/CreateProjectWidget.h"
#include "widgets/tests/MessageBoxAnswers.h"

#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/project/CanvasCapacityWidget.h"

#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "hardware/UnitSeams.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_session_data/ProjectLibrary.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace create_project_widget_test {

// Stands in for the application object: newProject keeps a copy of the data the form hands over,
// and the tests read it back from created. No project is made on disk, and the other requests do
// nothing.
class RecordingDelegate : public ProjectManagementDelegate
{
public:
    bool newProject(const NewProjectData &data) override
    {
        created.push_back(data);
        // Success lets the form finish a create: it emits accepted and resets its fields, which
        // later checks count on.
        return true;
    }
    void createProject(const QString &) override { }
    void browseAndOpenProject() override { }
    void openProjectFile(const QString &) override { }
    void importProjectFile() override { }
    void exportProjectFile(const QString &) override { }
    void deleteProjectFile(const QString &) override { }

    std::vector<NewProjectData> created;
};

// A Varro whose default canvas is none of its presets.
class CustomDefaultVarro : public VarroPlatformDefinition
{
public:
    CanvasCapacity defaultCanvasCapacity() const override
    {
        CanvasCapacity capacity;
        // 2000 is the width the custom row test later reads back from widthEdit.
        capacity.setResolution(QSize(2000, 1000));
        return capacity;
    }
};

class CreateProjectFormTest : public ::testing::Test
{
protected:
    // The order matters: the storage roots are redirected first, then the library is created on
    // them, and only then is the form built, since its paths come from the library.
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
        // temporary directory.
        ASSERT_TRUE(root.isValid());
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        ProjectLibrary::create();
        // In Fatal mode the tester aborts the run as soon as the model breaks the item model
        // rules, for example by a wrong row count around an insert.
        libraryTester = std::make_unique<QAbstractItemModelTester>(
            ProjectLibrary::instance(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        form = std::make_unique<CreateProjectWidget>(&delegate);
        setPlatform(std::make_shared<VarroPlatformDefinition>());
        form->show();
        // Keyboard focus exists only in an active window, and one test compares
        // QApplication::focusWidget() with a field of the form. The events are processed so that
        // showing and activating can take effect before the test starts.
        form->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The form goes first and the library last, so neither the form nor the tester is left
        // with a destroyed library. The redirected roots stay in place until the fixture's members
        // are destroyed.
        form.reset();
        libraryTester.reset();
        ProjectLibrary::destroy();
    }

    // Gives the form a platform with the second argument false, which leaves the platform section
    // hidden. The capacity tester is made anew after each change, so it watches the model the
    // combo box has at that point.
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition)
    {
        form->setPlatform(definition, false);
        capacityTester = std::make_unique<QAbstractItemModelTester>(
            combo("canvasSizeEdit")->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Looks widgets up by object name, so the names set in the form are part of what these tests
    // rely on. findChild gives null for an unknown name and callers use the result unchecked: a
    // widget renamed in the form has to be renamed here too.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    QComboBox *combo(const char *name) const { return child<QComboBox>(name); }
    SegmentedControl *failover() const { return child<SegmentedControl>("failoverEdit"); }
    // Clicks the middle of the failover segment that carries the state.
    void chooseFailover(uint state)
    {
        SegmentedControl *segments = failover();
        // Segments are found by the state they carry and not by position. The assertion below ends
        // only this helper, not the calling test.
        const int index = segments->findData(state);
        ASSERT_GE(index, 0);
        int x = 0;
        // Steps from the left edge to the first pixel that segmentAt gives to the wanted segment.
        // The click then lands 3 pixels inside that segment, at half the height, whatever the
        // widths of the segments before it.
        while (x < segments->width() && segments->segmentAt(x) != index)
            ++x;
        QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(x + 3, segments->height() / 2));
    }
    QLineEdit *nameEdit() const { return child<QLineEdit>("nameEdit"); }
    QString libraryFile(const QString &name) const { return ProjectLibrary::instance()->filePath(name); }
    // Puts a file straight on disk, past the library's own functions, so that the form meets a
    // name already taken. QFile closes at the end of the scope, so the bytes are written before
    // the caller goes on.
    void touch(const QString &name)
    {
        QFile file(libraryFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("project");
    }
    void typeName(const QString &name)
    {
        nameEdit()->setFocus();
        // Selecting everything first makes the typed text replace the old name instead of adding
        // to it.
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), name);
    }
    // Activates the combo item as a user choosing it.
    void choose(const char *comboName, int row)
    {
        QComboBox *box = combo(comboName);
        box->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // signal is emitted by hand.
        emit box->activated(row);
    }
    // The custom entry is the one row without item data; presets carry theirs. Gives -1 when the
    // platform offers no custom size.
    int customRow() const
    {
        QComboBox *box = combo("canvasSizeEdit");
        for (int row = 0; row < box->count(); ++row)
            if (box->itemData(row).isNull())
                return row;
        return -1;
    }
    // isVisibleTo asks whether the widget would be seen if the form were shown, so a hidden
    // container also hides its children here, while the state of the window itself plays no part.
    bool shown(const char *name) const { return child(name)->isVisibleTo(form.get()); }

    // Members are destroyed in reverse order: the seams go before the directory they point into,
    // and the delegate outlives the form that holds its address.
    QTemporaryDir root;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    std::unique_ptr<QAbstractItemModelTester> libraryTester;
    std::unique_ptr<QAbstractItemModelTester> capacityTester;
    RecordingDelegate delegate;
    std::unique_ptr<CreateProjectWidget> form;
};

TEST_F(CreateProjectFormTest, PathsFromTypedAndDefaultNames)
{
    EXPECT_TRUE(form->defaultName().startsWith(QStringLiteral("Varro Project ")));
    EXPECT_EQ(nameEdit()->placeholderText(), form->defaultName());
    // Built from the form's own default name, as only its beginning is fixed by the check above.
    const QString defaultFile = form->defaultName() + QStringLiteral(".zvb");
    struct Case
    {
        QString typed;
        QString file;
    };
    // An empty name falls back to the default. Each of / : ? | * becomes an underscore, so "a/b:c"
    // gives a_b_c.zvb. A lower-case .zvb is not added twice, but .ZVB counts as part of the name
    // and gets the extension after it.
    const Case cases[] = {
        {QString(), defaultFile},
        {QStringLiteral("a/b:c"), QStringLiteral("a_b_c.zvb")},
        {QStringLiteral("Show.zvb"), QStringLiteral("Show.zvb")},
        {QStringLiteral("Show.ZVB"), QStringLiteral("Show.ZVB.zvb")},
        {QStringLiteral("x?y|z*w"), QStringLiteral("x_y_z_w.zvb")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        nameEdit()->setText(c.typed);
        EXPECT_EQ(form->projectPath(), libraryFile(c.file));
    }

    // An existing default name takes the next free one instead of replacing the project unasked.
    nameEdit()->clear();
    touch(defaultFile);
    // With the plain default name taken the path ends in " 2.zvb"; once that file exists too, it
    // ends in " 3.zvb".
    EXPECT_EQ(form->projectPath(), libraryFile(form->defaultName() + QStringLiteral(" 2.zvb")));
    touch(form->defaultName() + QStringLiteral(" 2.zvb"));
    EXPECT_EQ(form->projectPath(), libraryFile(form->defaultName() + QStringLiteral(" 3.zvb")));
    // Armed although no question should come: an unexpected box would be closed by Escape and
    // counted, instead of holding up the test in its modal loop.
    BoxAnswer noQuestion;
    noQuestion.arm([](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QTest::mouseClick(child<QPushButton>("createButton"), Qt::LeftButton);
    ASSERT_EQ(delegate.created.size(), 1u);
    // completeBaseName drops only the last suffix, so a default name that itself contains dots is
    // still compared whole.
    EXPECT_EQ(QFileInfo(delegate.created[0].filePath).fileName(),
              QFileInfo(defaultFile).completeBaseName() + QStringLiteral(" 3.zvb"));
    EXPECT_EQ(noQuestion.shown, 0);
    QApplication::processEvents();
}

TEST_F(CreateProjectFormTest, OverwriteQuestionCancelThenOverwrite)
{
    touch(QStringLiteral("Show.zvb"));
    QSignalSpy accepted(form.get(), &CreateProjectWidget::accepted);
    typeName(QStringLiteral("Show"));

    BoxAnswer cancel;
    // The answer is armed before the click because the question is put and answered while the
    // click is being handled; its title and text can be read as soon as the click returns.
    cancel.arm([](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Cancel")); });
    QTest::mouseClick(child<QPushButton>("createButton"), Qt::LeftButton);
    EXPECT_EQ(cancel.title, QStringLiteral("Project already exists"));
    EXPECT_EQ(cancel.text, QStringLiteral("Show.zvb already exists."));
    EXPECT_TRUE(delegate.created.empty());
    EXPECT_TRUE(accepted.isEmpty());
    // Cancel leaves the user in the name field with the text kept, ready to type another name.
    EXPECT_EQ(form->focusWidget(), nameEdit());
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("Show"));

    BoxAnswer escape;
    escape.arm([](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    // Return in the name field takes the same path as the button, and Escape in the box counts as
    // Cancel.
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_EQ(escape.shown, 1);
    EXPECT_TRUE(delegate.created.empty());

    BoxAnswer overwrite;
    overwrite.arm([](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Overwrite")); });
    QTest::mouseClick(child<QPushButton>("createButton"), Qt::LeftButton);
    ASSERT_EQ(delegate.created.size(), 1u);
    EXPECT_EQ(delegate.created[0].filePath, libraryFile(QStringLiteral("Show.zvb")));
    EXPECT_EQ(delegate.created[0].processorModel, 3);
    EXPECT_EQ(accepted.size(), 1);
    // The reset after a create empties the name.
    EXPECT_TRUE(nameEdit()->text().isEmpty());
}

TEST_F(CreateProjectFormTest, SectionsFollowTheFeatureBits)
{
    struct Case
    {
        const char *name;
        quint64 features;
        bool hdr, lowLatency, loops, failover, redundancy;
    };
    // 0x800000 (bit 23) brings the failover section and 0x200000 (bit 21) the loops. The
    // redundancy section around them shows when either is set. HDR and low latency are switched on
    // together by the last row, through 0x8000000 and 0x1.
    const Case cases[] = {
        {"none", 0, false, false, false, false, false},
        {"failover only", 0x800000, false, false, false, true, true},
        {"loops only", 0x200000, false, false, true, false, true},
        {"all", 0x8000000 | 0x1 | 0x200000 | 0x800000, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto definition = std::make_shared<VarroPlatformDefinition>();
        definition->features = c.features;
        setPlatform(definition);
        EXPECT_EQ(shown("enableHdrEdit"), c.hdr);
        EXPECT_EQ(shown("lowLatencyEdit"), c.lowLatency);
        EXPECT_EQ(shown("cableRedundancyContainer"), c.loops);
        EXPECT_EQ(shown("failoverContainer"), c.failover);
        EXPECT_EQ(shown("redundancyContainer"), c.redundancy);
        // The name and colour correction sections do not depend on the feature bits. The platform
        // section and the browse button stay hidden because the helper passes false.
        EXPECT_TRUE(shown("nameContainer"));
        EXPECT_TRUE(shown("colourCorrectionContainer"));
        EXPECT_FALSE(shown("platformContainer"));
        EXPECT_FALSE(shown("browseButton"));
        // No custom row without bit 13.
        EXPECT_EQ(customRow(), -1);
    }
    const auto casko = std::make_shared<CaskoPlatformDefinition>();
    setPlatform(casko);
    // The expected value is taken from the definition: the warning label shows exactly when the
    // platform has a text for it, so rewording that text does not break the check.
    EXPECT_EQ(shown("canvasSizeWarningLabel"), !casko->message(PlatformMessage::CanvasSizeLowLatency).isEmpty());
    // Called on the form directly, since the helper passes false; true brings up the platform
    // choice and the directory field.
    form->setPlatform(casko, true);
    EXPECT_TRUE(shown("platformContainer"));
    EXPECT_TRUE(shown("directoryEdit"));
}

TEST_F(CreateProjectFormTest, LowLatencyBoxOffTheDefaultCapacity)
{
    auto *lowLatency = child<QCheckBox>("lowLatencyEdit");
    ASSERT_TRUE(lowLatency->isEnabled());
    EXPECT_FALSE(lowLatency->isChecked());
    const int defaultRow = combo("canvasSizeEdit")->currentIndex();
    ASSERT_GE(defaultRow, 0);
    // Picks a neighbouring row that is not the default: row 1 if the default is row 0, otherwise
    // row 0.
    const int otherRow = defaultRow == 0 ? 1 : 0;
    choose("canvasSizeEdit", otherRow);
    // Off the default capacity the box is ticked and locked, but the tick is display only:
    // projectData still reports lowLatency as false. Going back to the default row unlocks the box
    // and takes the tick away.
    EXPECT_TRUE(lowLatency->isChecked());
    EXPECT_FALSE(lowLatency->isEnabled());
    EXPECT_FALSE(form->projectData().lowLatency);
    choose("canvasSizeEdit", defaultRow);
    EXPECT_TRUE(lowLatency->isEnabled());
    EXPECT_FALSE(lowLatency->isChecked());

    // The custom entry shows the editor and focuses it; a preset hides it again.
    ASSERT_GE(customRow(), 0);
    choose("canvasSizeEdit", customRow());
    EXPECT_TRUE(shown("canvasCapacityWidget"));
    EXPECT_EQ(QApplication::focusWidget(), child("widthEdit"));
    EXPECT_TRUE(form->projectData().canvasCapacity.customResolution);
    choose("canvasSizeEdit", defaultRow);
    EXPECT_FALSE(shown("canvasCapacityWidget"));
}

TEST_F(CreateProjectFormTest, ADefaultThatIsNoPresetSelectsTheCustomRow)
{
    setPlatform(std::make_shared<CustomDefaultVarro>());
    ASSERT_GE(customRow(), 0);
    // 2000 x 1000 matches no preset, so setting the platform alone selects the custom row and
    // fills the editor, without a choice by the user.
    EXPECT_EQ(combo("canvasSizeEdit")->currentIndex(), customRow());
    EXPECT_TRUE(shown("canvasCapacityWidget"));
    EXPECT_EQ(child<QSpinBox>("widthEdit")->value(), 2000);
}

TEST_F(CreateProjectFormTest, CapacityRefusalsNameTheirLimits)
{
    choose("canvasSizeEdit", customRow());
    auto *height = child<QSpinBox>("heightEdit");
    child<QCheckBox>("ultraLowLatencyEdit")->setChecked(true);
    // 2000 x 2048 is 4,096,000 pixels, under the size limit of 4,500,000, so only the height, one
    // above 2,047, can be the reason for this refusal.
    height->setValue(2048);
    child<QSpinBox>("widthEdit")->setValue(2000);
    typeName(QStringLiteral("Tall"));
    BoxAnswer tall;
    tall.arm([](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QTest::mouseClick(child<QPushButton>("createButton"), Qt::LeftButton);
    EXPECT_EQ(tall.title, QStringLiteral("Cannot create project"));
    EXPECT_EQ(tall.text, QStringLiteral("The canvas height cannot exceed 2,047 pixels."));

    // 2047 is the greatest height allowed, so the height check passes. 4094 x 2047 is 8,380,418
    // pixels, and the size limit is what refuses it.
    height->setValue(2047);
    child<QSpinBox>("widthEdit")->setValue(4094);
    BoxAnswer large;
    large.arm([](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QTest::mouseClick(child<QPushButton>("createButton"), Qt::LeftButton);
    EXPECT_EQ(large.text, QStringLiteral("The canvas size cannot exceed 4,500,000 pixels."));
    EXPECT_TRUE(delegate.created.empty());
    EXPECT_EQ(form->focusWidget(), child("widthEdit"));
}

TEST_F(CreateProjectFormTest, KeysCancelAndCreate)
{
    QSignalSpy accepted(form.get(), &CreateProjectWidget::accepted);
    QSignalSpy rejected(form.get(), &CreateProjectWidget::rejected);
    typeName(QStringLiteral("Keyed"));
    // The keys are sent to the form itself and not to the name field. Escape emits rejected and
    // resets the form, which empties the name.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_TRUE(nameEdit()->text().isEmpty());
    typeName(QStringLiteral("Keyed"));
    QTest::keyClick(form.get(), Qt::Key_Enter);
    typeName(QStringLiteral("Keyed again"));
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(accepted.size(), 2);
    ASSERT_EQ(delegate.created.size(), 2u);
    EXPECT_EQ(delegate.created[1].filePath, libraryFile(QStringLiteral("Keyed again.zvb")));

    // The loops and failover state chosen reach the data and are cleared by the reset.
    chooseFailover(2u);
    // The second check box stands for bit 1 of the loop mask, hence the value 2 below. The click
    // goes near the left edge, because the middle of a wide check box can lie outside the area
    // that reacts.
    QTest::mouseClick(child("cableRedundancyContainer")->findChildren<QCheckBox *>().value(1), Qt::LeftButton, {},
                      QPoint(5, 5));
    EXPECT_EQ(form->projectData().failoverDefaultState, 2);
    EXPECT_EQ(form->projectData().redundantNetworkLoops, 2u);
    QTest::keyClick(form.get(), Qt::Key_Return);
    ASSERT_EQ(delegate.created.size(), 3u);
    EXPECT_EQ(delegate.created[2].failoverDefaultState, 2);
    EXPECT_EQ(delegate.created[2].redundantNetworkLoops, 2u);
    // Both values are 0 again after the create, so the next project does not inherit the
    // redundancy of the last one.
    EXPECT_EQ(form->projectData().failoverDefaultState, 0);
    EXPECT_EQ(form->projectData().redundantNetworkLoops, 0u);

    // Other keys go to the parent.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Sent by hand instead of with keyClick, because the accepted flag has to be read from the
    // event afterwards. An event left unaccepted is what Qt passes on to a parent widget.
    QApplication::sendEvent(form.get(), &other);
    EXPECT_FALSE(other.isAccepted());
}

// Puts "xx " before every text of the form's contexts.
class PrefixTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty, and Qt announces no language change when
    // an empty one is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that this translator has no text, so other contexts keep their
        // own.
        if (qstrcmp(context, "CreateProjectWidget") != 0 && qstrcmp(context, "CableRedundancyEditWidget") != 0)
            return QString();
        return QStringLiteral("xx ") + QString::fromUtf8(source);
    }
};

TEST_F(CreateProjectFormTest, ALanguageChangeSetsEveryTextAgainAndKeepsTheInput)
{
    typeName(QStringLiteral("Kept"));
    chooseFailover(1u);
    PrefixTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QApplication::processEvents();
    // Removal only posts a second language change to the widgets. It is not processed before the
    // checks, so they still see the prefixed texts.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(child<QPushButton>("createButton")->text(), QStringLiteral("xx Create"));
    EXPECT_EQ(child<QLabel>("redundancySectionLabel")->text(), QStringLiteral("xx Redundancy"));
    EXPECT_EQ(failover()->itemText(0), QStringLiteral("xx Off"));
    // Reads the text through the current index, so it also shows that the chosen segment is still
    // selected after its text was replaced.
    EXPECT_EQ(failover()->itemText(failover()->currentIndex()), QStringLiteral("xx Primary"));
    EXPECT_EQ(child("cableRedundancyContainer")->findChildren<QCheckBox *>().value(0)->text(),
              QStringLiteral("xx Trunk %1 loops back to trunk %2").arg(QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("Kept"));
    EXPECT_EQ(form->projectData().failoverDefaultState, 1);
}

} // namespace create_project_widget_test
