/*
 * Tests the 3D LUT model: importing .cube files, switching the stage, changing its strength and
 * resetting it. A file goes in through the scripted file dialog or importFile, is read in the
 * background, and importFinished reports whether it replaced the table. The stored table comes
 * back through an ArrayFollower, and the model shows it together with the preset's settings. A
 * file that cannot be imported ends in a message box, which the scripted boxes collect as text.
 * Tests must therefore wait for importFinished before they look at the table, the undo stack or
 * the boxes.
 */
#include "property_models/ColourLutPropertyModel.h"

#include "property_models/tests/ColourStageTesting.h"

#include "appengine/dialogs/Dialogs.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourPreset.h"

#include "archive/Archive.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using command_test::editColour;
using LutModel = ColourLutPropertyModel;

// Stands in for the file dialog: returns the path the test has set and counts the calls. An empty
// path acts as a cancel.
class LutDialogs : public Dialogs
{
public:
    QString getLutFileName(QWidget *) override
    {
        ++asked;
        return path;
    }

    QString path;
    int asked = 0;
};

// A .cube text: the header lines, then `lines` data lines of a ramp.
QByteArray cubeText(const QByteArray &header, qint64 lines)
{
    QByteArray text = header;
    for (qint64 i = 0; i < lines; ++i) {
        const QByteArray level = QByteArray::number(double(i % 256) / 255.0, 'f', 6);
        text += level + ' ' + level + ' ' + level + '\n';
    }
    return text;
}

// The whole 3D file of an edge, as the writer lays it out.
QByteArray cube3d(int edge, const QByteArray &title = "TITLE \"Ramp\"\n")
{
    // The cast makes the product 64-bit. An edge of 2 gives 8 data lines and one of 33 gives
    // 35937.
    return cubeText(title + "LUT_3D_SIZE " + QByteArray::number(edge) + "\n", qint64(edge) * edge * edge);
}

QByteArray cube1d(int size)
{
    return cubeText("LUT_1D_SIZE " + QByteArray::number(size) + "\n", size);
}

// Holds the model with its scripted dialog and boxes, and a temporary folder that is deleted with
// the imported files when the fixture is destroyed.
class ColourLutPropertyModelTest : public ColourStageTest
{
protected:
    // The table and the scripted dialogs are in place before the model exists, and the follower
    // before attach, so that table changes reach the model from then on.
    void SetUp() override
    {
        ColourStageTest::SetUp();
        // Every project the system makes holds an empty table under id 0.
        commitEdit([] {
            Archive::ObjectId id = ColourLutData::TableObjectId;
            Archive::addObject(ColourLutData::TableArrayId, id, Archive::ObjectPtr(std::make_unique<ColourLutData>()));
        });
        Dialogs::install(&dialogs);
        MessageBoxes::install(&boxes);
        model = std::make_unique<LutModel>(&editor, nullptr);
        tables = std::make_unique<ArrayFollower>(
            ColourLutData::TableArrayId,
            [this](const Archive::ArrayChangeSignal &change) { model->colourLutDataChanged(change); });
        model->attach();
    }
    // The follower goes first because its callback calls the model. Uninstalling the dialogs and
    // boxes keeps the global hooks from pointing at members of a destroyed fixture.
    void TearDown() override
    {
        tables.reset();
        model.reset();
        Dialogs::install(nullptr);
        MessageBoxes::install(nullptr);
        ColourStageTest::TearDown();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    // A 3D file of the edge written block by block, as the largest does not fit one byte array
    // comfortably.
    QString writeLarge3d(const QString &name, int edge)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LUT_3D_SIZE " + QByteArray::number(edge) + "\n");
        // Writes one plane at a time. At an edge of 256 that is 65536 lines or about 1.8 MB, and
        // the whole file takes about 453 MB in the temporary folder.
        for (int plane = 0; plane < edge; ++plane)
            file.write(cubeText(QByteArray(), qint64(edge) * edge));
        return path;
    }
    // Browses to the file and waits until the import has ended; whether it replaced the table.
    bool browse(const QString &path)
    {
        dialogs.path = path;
        // The spy must exist before the trigger. wait counts signals that arrive while it runs, so
        // importFinished has to come from the event loop after trigger has returned, even for a
        // file that cannot be opened. The limit is two minutes.
        QSignalSpy finished(model.get(), &LutModel::importFinished);
        model->action(LutModel::BrowseAction)->trigger();
        EXPECT_TRUE(finished.wait(120000));
        return !finished.isEmpty() && finished.front().front().toBool();
    }
    std::string shown()
    {
        std::string all;
        for (const std::string &box : boxes.shown)
            all += box;
        // Emptied so that the next call returns just the boxes shown since this one.
        boxes.shown.clear();
        return all;
    }
    // An invalid value reads as a dash, which keeps it apart from an empty text: without a table
    // the file name is empty and the source is a dash.
    std::string v(int property) const
    {
        const QVariant value = model->value(property);
        return value.isValid() ? value.toString().toStdString() : "-";
    }

    LutDialogs dialogs;
    ScriptedBoxes boxes;
    QTemporaryDir folder;
    std::unique_ptr<LutModel> model;
    std::unique_ptr<ArrayFollower> tables;
};

TEST_F(ColourLutPropertyModelTest, StartsWithoutATableAndRefusesEveryIdButTheStrength)
{
    // A model that was never attached shows the largest 32-bit number as its table id, while the
    // attached one shows id 0, the empty table from SetUp.
    LutModel fresh(&editor, nullptr);
    EXPECT_EQ(text(fresh.value(LutModel::LutDataId)), "4294967295");
    EXPECT_EQ(text(fresh.value(LutModel::LutStrength)), "1000");
    EXPECT_FALSE(fresh.action(LutModel::EnableAction)->isEnabled());

    EXPECT_EQ(v(LutModel::LutDataId), "0");
    EXPECT_EQ(v(LutModel::LutFileName), "");
    EXPECT_EQ(v(LutModel::LutSource), "-");
    EXPECT_EQ(model->flags(LutModel::LutTitle), AbstractPropertyModel::Flags(1));
    // The list skips 4, the id of the strength.
    for (int id : {0, 1, 2, 3, 5, 6})
        EXPECT_FALSE(model->setValue(id, 1)) << id;
    // 1001 and -1 lie just outside the strength's range; the default is 1000.
    for (const QVariant &bad : {QVariant(1001), QVariant(-1), QVariant(QStringLiteral("half"))})
        EXPECT_FALSE(model->setValue(LutModel::LutStrength, bad));
    EXPECT_EQ(model->action(3), nullptr);
    EXPECT_EQ(model->action(LutModel::EnableAction)->objectName(), "3DLutToggle");

    // The flag alone does not switch the stage on while no table is loaded.
    editColour([](ColourPreset &colour) { colour.lut.enabled = true; });
    EXPECT_EQ(v(LutModel::LutEnabled), "false");
    EXPECT_FALSE(model->action(LutModel::EnableAction)->isEnabled());
}

TEST_F(ColourLutPropertyModelTest, TheStrengthGoesThroughTheEditor)
{
    SignalRecord record(*model);
    EXPECT_TRUE(model->setValue(LutModel::LutStrength, 500));
    // Still the old value, as the edit waits in the editor until commitPending.
    EXPECT_EQ(v(LutModel::LutStrength), "1000");
    EXPECT_EQ(undoTexts(), "");
    commitPending();
    EXPECT_EQ(undoTexts(), "Set 3D LUT Strength");
    EXPECT_EQ(v(LutModel::LutStrength), "500");
    // Searched for rather than compared, so other signals may accompany it.
    EXPECT_NE(record.take().find("v4=500"), std::string::npos);
}

// The files an import takes and refuses, each imported over a loaded 2³ table.
TEST_F(ColourLutPropertyModelTest, ImportsTheFilesTheReaderTakesAndKeepsTheTableOtherwise)
{
    ASSERT_TRUE(browse(write("loaded.cube", cube3d(2, "TITLE \"Loaded\"\n"))));
    EXPECT_EQ(v(LutModel::LutTitle), "Loaded");
    // Drops the step of the first import, so the counts below start from zero.
    harness.stack().clear();

    struct Case
    {
        const char *file;
        QByteArray bytes;
        bool accepted;
        std::string title;
    };
    // too-large.cube has just its size line changed to 257, with eight data lines behind it.
    // truncated.cube keeps 60 bytes: 27 of title and size line, one whole data line of 27 and 6
    // bytes of the second, where eight lines are due. A 1D table may have 65536 entries, but a
    // single entry is too few.
    const Case cases[] = {
        {"two.cube", cube3d(2), true, "Ramp"},
        {"thirty-three.cube", cube3d(33, "TITLE \"Film look, warm\"\n"), true, "Film look, warm"},
        {"untitled.cube", cube3d(2, ""), true, ""},
        {"wide.cube", cube1d(65536), true, ""},
        {"too-large.cube", cube3d(2, "").replace("LUT_3D_SIZE 2", "LUT_3D_SIZE 257"), false, ""},
        {"one.cube", cube1d(1), false, ""},
        {"truncated.cube", cube3d(2).left(60), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Kept for the refusals, after which the last accepted file must still be shown.
        const std::string before = v(LutModel::LutFileName);
        const int entries = harness.stack().count();
        EXPECT_EQ(browse(write(QString::fromLatin1(c.file), c.bytes)), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(v(LutModel::LutFileName), c.file);
            EXPECT_EQ(v(LutModel::LutTitle), c.title);
            // The flags of the title depend on its text: 1 while it is empty, 3 otherwise.
            EXPECT_EQ(model->flags(LutModel::LutTitle), AbstractPropertyModel::Flags(c.title.empty() ? 1 : 3));
            EXPECT_EQ(v(LutModel::LutSource), "File");
            EXPECT_TRUE(model->action(LutModel::EnableAction)->isEnabled());
            EXPECT_EQ(harness.stack().count(), entries + 1);
            // entries is the old count and so also the index of the command just added.
            EXPECT_EQ(harness.stack().text(entries).toStdString(), "Replace LUT Data");
            EXPECT_EQ(shown(), "");
        } else {
            EXPECT_EQ(v(LutModel::LutFileName), before);
            EXPECT_EQ(harness.stack().count(), entries);
            const std::string box = shown();
            // rfind limited to position 0 tests the prefix; the reason that follows it is left
            // open.
            EXPECT_EQ(box.rfind("0 Import LUT: " + std::string(c.file) + " cannot be imported: ", 0), 0u) << box;
        }
    }
    // Browse is disabled during an import and must be back even after a refused one.
    EXPECT_TRUE(model->action(LutModel::BrowseAction)->isEnabled());
}

TEST_F(ColourLutPropertyModelTest, AMissingFileOrACancelChangesNothing)
{
    EXPECT_FALSE(browse(folder.filePath(QStringLiteral("missing.cube"))));
    EXPECT_EQ(shown(), "0 Import LUT: missing.cube cannot be imported: The file cannot be opened.");
    dialogs.path.clear();
    // Called directly: a cancel starts no import, so there is no importFinished for browse to wait
    // for.
    EXPECT_FALSE(model->importLutFile());
    EXPECT_EQ(undoTexts(), "");
    EXPECT_EQ(dialogs.asked, 2);
}

TEST_F(ColourLutPropertyModelTest, SwitchAndResetRunTheirCommands)
{
    ASSERT_TRUE(browse(write("loaded.cube", cube3d(2))));
    QAction *enable = model->action(LutModel::EnableAction);
    enable->setChecked(true);
    EXPECT_EQ(v(LutModel::LutEnabled), "true");
    // The reset clears both the table and the flag in one step, and without a table the switch is
    // disabled as well.
    model->action(LutModel::ResetAction)->trigger();
    EXPECT_EQ(undoTexts(), "Replace LUT Data | Set 3D LUT Enabled | Reset 3D LUT To Default");
    EXPECT_EQ(v(LutModel::LutEnabled), "false");
    EXPECT_EQ(v(LutModel::LutFileName), "");
    EXPECT_FALSE(enable->isChecked());
    EXPECT_FALSE(enable->isEnabled());
}

TEST_F(ColourLutPropertyModelTest, AnImportStillRunningWhenTheProjectClosesIsDropped)
{
    const QString path = write(QStringLiteral("late.cube"), cube3d(33));
    QSignalSpy finished(model.get(), &LutModel::importFinished);
    ASSERT_TRUE(model->importFile(path));
    // importFinished has not come yet. It still arrives after the detach, but reports false, and
    // the import runs no command and shows no box.
    model->detach();
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_EQ(undoTexts(), "");
    EXPECT_EQ(shown(), "");
    // The next project imports again.
    model->attach();
    EXPECT_TRUE(browse(path));
}

// The largest table the reader takes is read off the main thread, which keeps answering.
TEST_F(ColourLutPropertyModelTest, TheMainThreadAnswersWhileTheLargestTableIsRead)
{
    const QString path = writeLarge3d(QStringLiteral("largest.cube"), 256);
    int ticks = 0;
    int ticksWhenDone = -1;
    QTimer timer;
    timer.setInterval(1);
    // The timer fires from the main thread's event loop, so ticks advances only while that thread
    // is free to handle events.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // Takes the tick count at the moment the import ends, so that later ticks do not count.
    QObject::connect(model.get(), &LutModel::importFinished, [&] { ticksWhenDone = ticks; });
    QSignalSpy finished(model.get(), &LutModel::importFinished);
    timer.start();
    ASSERT_TRUE(model->importFile(path));
    // A second import is refused while the first runs.
    EXPECT_FALSE(model->importFile(path));
    dialogs.path = path;
    // Refused before the dialog opens, which is why asked is still 0 at the end.
    EXPECT_FALSE(model->importLutFile());
    EXPECT_FALSE(model->action(LutModel::BrowseAction)->isEnabled());
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_GT(ticksWhenDone, 0);
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_EQ(v(LutModel::LutFileName), "largest.cube");
    EXPECT_EQ(dialogs.asked, 0);
}

} // namespace
} // namespace property_model_test
