#include "models/FrameStoreModel.h"
#include "models/FrameTransfer.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "commands/FrameMetadataCommands.h"
#include "commands/FrameStoreCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/FrameStoreProject.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/StoredFrameImage.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/ObjectTransponder.h"

#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/PrivateTmpfs.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <deque>
#include <memory>

namespace {

using command_test::commitEdit;
using command_test::FrameStoreProject;
using ItemModels::FrameStoreModel;
using testing_support::folderEntries;
using testing_support::LogCapture;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// Dialogs that answer as the test scripted and record what they were asked.
class ScriptedDialogs : public Dialogs
{
public:
    QStringList getOpenImageFileNames(QWidget *) override
    {
        // Counted even when the scripted list is empty, so a test can tell "not asked" from "asked
        // and cancelled".
        ++fileRequests;
        return files;
    }
    QString getExistingDirectory(const QString &caption, const QString &settingsKey, QWidget *) override
    {
        // Caption and settings key are joined with a bar so that one comparison checks both.
        folderCaptions.push_back(caption.toStdString() + "|" + settingsKey.toStdString());
        return folder;
    }
    ClashAnswer fileNameClash(const QString &fileName, QWidget *) override
    {
        // Recorded before an answer is sought, so a question the test did not script shows up in
        // the list as well.
        clashes.push_back(fileName.toStdString());
        if (clashAnswers.empty())
            return ClashAnswer();
        // Copied, since the reference from front() would dangle after pop_front().
        const ClashAnswer answer = clashAnswers.front();
        clashAnswers.pop_front();
        return answer;
    }
    void showFileErrors(const std::vector<FileError> &errors, QWidget *) override
    {
        // Just the file name of an error is kept; the message text is not compared.
        for (const FileError &error : errors)
            shownErrors.push_back(error.first.toStdString());
    }

    // The first three fields are answers set by the test, the rest are records of what the model
    // asked or showed.
    QStringList files;
    QString folder;
    std::deque<ClashAnswer> clashAnswers;
    int fileRequests = 0;
    std::vector<std::string> folderCaptions;
    std::vector<std::string> clashes;
    std::vector<std::string> shownErrors;
};

// Boxes that record "title | text" and answer the scripted button (else the default one).
class ScriptedBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        shown.push_back(title.toStdString() + " | " + text.toStdString());
        // NoButton stands for "nothing scripted" and falls back to the default answer for the
        // offered buttons.
        return answer != QMessageBox::NoButton ? answer : defaultAnswer(buttons, defaultButton);
    }

    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    std::vector<std::string> shown;
};

// The colours depend on the position, so pictures of different sizes also differ in bytes. The
// modulo keeps a channel in range: at x = 39 red is 273 % 256 = 17. The alpha of 200 survives only
// in formats with an alpha channel, not in the default RGB32.
QImage picture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, (x + y) % 256, 200));
    return image;
}

class FrameStoreModelTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        // Replaces the harness's usual project with one that has a frame store.
        return std::make_unique<FrameStoreProject>();
    }

    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without its two
        // folders.
        ASSERT_TRUE(files.isValid() && target.isValid());
        usePlatform(std::make_shared<VarroPlatformDefinition>());
        // The installed pointers refer to members of this fixture, so TearDown has to take them
        // out again before the members die.
        Dialogs::install(&dialogs);
        MessageBoxes::install(&boxes);
        // Names and rows come from the metadata array, user numbers from the directory object, so
        // the model needs a follower for each.
        framesFollower = std::make_unique<Archive::ArrayTransponder>(FRAME_STORE_METADATA_ARRAY_ID);
        directoryFollower = std::make_unique<Archive::ObjectTransponder>(frameStoreDirectoryRef.arrayId,
                                                                         frameStoreDirectoryRef.objectId);
        follow(*model);
        dialogs.folder = target.path();
    }
    void TearDown() override
    {
        Dialogs::install(nullptr);
        MessageBoxes::install(nullptr);
        // The tester goes before the model it watches, and both go before the followers and the
        // project they read from.
        tester.reset();
        model.reset();
        framesFollower.reset();
        directoryFollower.reset();
        CommandHarnessTest::TearDown();
    }

    void usePlatform(std::shared_ptr<PlatformDefinition> definition)
    {
        // The fixture keeps its own share of the definition and can be given a new one in the
        // middle of a test.
        platform = std::move(definition);
        harness.executor().setPlatformDefinition(platform);
    }
    void follow(FrameStoreModel &m)
    {
        // Qt drops a connection when either end is destroyed, so no disconnect is needed in
        // TearDown.
        QObject::connect(framesFollower.get(), &Archive::ArrayTransponder::arrayChanged, &m,
                         &FrameStoreModel::onFramesChanged);
        QObject::connect(directoryFollower.get(), &Archive::ObjectTransponder::objectChanged, &m,
                         &FrameStoreModel::onUserNumbersChanged);
    }

    // Writes an image file into the source folder; returns its path.
    QString imageFile(const char *name, const QImage &image, const char *format)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    }
    // Writes arbitrary bytes under any name, which is how a file called .png comes to hold no
    // image.
    QString textFile(const char *name, const QByteArray &content)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writeFileBytes(path, content));
        return path;
    }

    void importFiles(const QStringList &paths)
    {
        dialogs.files = paths;
        model->importImages();
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown.push_back(model->index(row, 0).data().toString().toStdString());
        return shown;
    }
    // The reference points into an object kept alive by the static holder, and the next call
    // replaces that holder. Use it at once, as the tests do, and do not keep two of them for
    // comparison.
    const FrameImageMetadata &metadata(int row) const
    {
        const quint32 id = model->index(row, 0).data(FrameStoreModel::FrameIdRole).toUInt();
        static Archive::ConstObjectPtr holder;
        holder = Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, id);
        return *holder.as<FrameImageMetadata>();
    }

    QTemporaryDir files;
    QTemporaryDir target;
    ScriptedDialogs dialogs;
    ScriptedBoxes boxes;
    std::shared_ptr<PlatformDefinition> platform;
    std::unique_ptr<Archive::ArrayTransponder> framesFollower;
    std::unique_ptr<Archive::ObjectTransponder> directoryFollower;
    // Held by pointers so that TearDown can destroy them ahead of the project. The tester is
    // initialised from the model and must be declared after it.
    std::unique_ptr<FrameStoreModel> model = std::make_unique<FrameStoreModel>(false);
    std::unique_ptr<QAbstractItemModelTester> tester =
        std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
};

TEST_F(FrameStoreModelTest, EmptyStoreOffersBrowseOnly)
{
    model->load(false);
    EXPECT_EQ(model->rowCount(), 0);
    // The static functions hand out the actions of the most recently created model, here the
    // fixture's.
    EXPECT_FALSE(FrameStoreModel::exportAllAction()->isEnabled());
    EXPECT_TRUE(FrameStoreModel::browseAction()->isEnabled());
    EXPECT_EQ(FrameStoreModel::browseAction()->text().toStdString(), "Browse...");
    EXPECT_EQ(FrameStoreModel::exportAllAction()->toolTip().toStdString(), "Export all images in the frame store.");
    EXPECT_TRUE(FrameStoreModel::videoSnapshotAction()->isVisible());
    EXPECT_TRUE(FrameStoreModel::videoSnapshotAction()->isEnabled()) << "HDMI 1 has a signal";
}

TEST_F(FrameStoreModelTest, ImportStoresReadableImagesInOneUndoStep)
{
    model->load(false);
    const QString logo = imageFile("logo.png", picture(40, 20, QImage::Format_ARGB32), "png");
    const QString photo = imageFile("photo.jpg", picture(32, 32), "jpeg");
    // RGBA64 has 16 bits per channel, which the png keeps and the highBitDepth check below relies
    // on.
    const QString deep = imageFile("deep.png", picture(16, 8, QImage::Format_RGBA64), "png");
    const QString text = textFile("notes.png", "not an image at all");
    const QString missing = files.filePath(QStringLiteral("missing.png"));
    // Two failures of different kinds stand at the end: a file that exists but holds no image, and
    // one that does not exist. Each has its own message, and neither stops the good files from
    // being stored.
    importFiles({logo, photo, deep, text, missing});

    EXPECT_EQ(names(), (std::vector<std::string>{"logo.png", "photo.jpg", "deep.png"}));
    EXPECT_EQ(boxes.shown,
              (std::vector<std::string>{
                  "Load error | Invalid image data at location \"" + text.toStdString() + "\"",
                  "Load error | An image does not exist at location \"" + missing.toStdString() + "\"",
              }));
    // Three frames are added by a single command, so one undo below takes all of them out.
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().text(0).toStdString(), "Add frames to Frame Store");

    EXPECT_EQ(metadata(0).imageFormat, QByteArray("png"));
    EXPECT_EQ(metadata(0).imageSize, QSize(40, 20));
    EXPECT_TRUE(metadata(0).imageFlag);
    EXPECT_TRUE(metadata(0).formatFlag) << "alpha enabled follows the alpha channel";
    EXPECT_EQ(metadata(0).scalingMode, 0);
    EXPECT_EQ(metadata(0).format, 2u) << "SDR";
    // The format is named "jpeg" although the file ends in .jpg; the export test shows the same
    // difference in the file name.
    EXPECT_EQ(metadata(1).imageFormat, QByteArray("jpeg"));
    // A jpeg has no alpha channel, so the flag that was set for the ARGB32 logo is clear here.
    EXPECT_FALSE(metadata(1).imageFlag);
    EXPECT_FALSE(metadata(1).highBitDepth);
    EXPECT_TRUE(metadata(2).highBitDepth) << "16-bit png";
    EXPECT_EQ(model->index(0, 0).data(FrameStoreModel::UserNumberRole).toInt(), 1);
    EXPECT_TRUE(model->index(0, 0).data(FrameStoreModel::HasAlphaRole).toBool());
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // The mask picks out two flags, and neither may be set.
    EXPECT_EQ(model->index(0, 0).flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable), Qt::NoItemFlags);
    EXPECT_TRUE(FrameStoreModel::exportAllAction()->isEnabled());

    // The model is not told of the undo directly; the rows go because the follower reports the
    // changed array.
    harness.stack().undo();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(FrameStoreModel::exportAllAction()->isEnabled());
    harness.stack().redo();
    EXPECT_EQ(names(), (std::vector<std::string>{"logo.png", "photo.jpg", "deep.png"}));
}

TEST_F(FrameStoreModelTest, NoFileOrOnlyBadFilesStoreNothing)
{
    model->load(false);
    // An empty choice ends the import before any command is made, unlike the next case.
    importFiles({});
    EXPECT_EQ(harness.stack().count(), 0);
    // Every file fails: the import still ends in its (empty) command.
    importFiles({textFile("a.png", "text")});
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(harness.stack().count(), 1);
}

TEST_F(FrameStoreModelTest, MoreFilesThanSpaceAsksFirst)
{
    usePlatform(std::make_shared<FerroPlatformDefinition>());
    model->load(false);
    const QStringList two = {imageFile("a.png", picture(4, 4), "png"), imageFile("b.png", picture(4, 4), "png")};

    // The question comes before anything is stored, so Cancel leaves the store empty.
    boxes.answer = QMessageBox::Cancel;
    importFiles(two);
    EXPECT_EQ(
        boxes.shown,
        (std::vector<std::string>{" | You only have space for 1 more frame(s) in the frame store. You have selected 2. "
                                  "Only the first 1 image(s) will be added to the frame store."}));
    EXPECT_EQ(model->rowCount(), 0);

    boxes.answer = QMessageBox::Ok;
    importFiles(two);
    // Ok takes the files in the order chosen up to the free space: of "a.png" and "b.png" only the
    // first fits.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.png"}));

    // Full: Browse off with the full note, capture off.
    const std::string full = "\nFrame Store full. Remove frames to free up space.";
    EXPECT_FALSE(FrameStoreModel::browseAction()->isEnabled());
    EXPECT_EQ(FrameStoreModel::browseAction()->toolTip().toStdString(),
              "Browse for an image to add to the frame store." + full);
    EXPECT_EQ(FrameStoreModel::browseAction()->statusTip(), FrameStoreModel::browseAction()->toolTip());
    const int asked = dialogs.fileRequests;
    boxes.shown.clear();
    importFiles(two);
    // importImages() is called directly, past the disabled action. It still opens the file dialog
    // but adds no frame.
    EXPECT_EQ(dialogs.fileRequests, asked + 1);
    EXPECT_EQ(model->rowCount(), 1) << "no space: nothing more";
}

TEST_F(FrameStoreModelTest, SnapshotActionFollowsPlatformLowLatencyAndVariant)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<PlatformDefinition> platform;
        bool variant;
        bool lowLatency;
        bool visible;
        bool enabled;
        std::string tip;
    };
    const std::string base = "Capture a video frame and add it to the frame store.";
    const std::string lowLatency = "\nDisabled when Low Latency is enabled ";
    const Case cases[] = {
        {"Varro", std::make_shared<VarroPlatformDefinition>(), false, false, true, true, base},
        {"Varro in low latency", std::make_shared<VarroPlatformDefinition>(), false, true, true, true, base},
        {"Casko", std::make_shared<CaskoPlatformDefinition>(), false, false, true, true, base},
        {"Casko in low latency", std::make_shared<CaskoPlatformDefinition>(), false, true, true, false,
         base + lowLatency},
        // A hidden action is never enabled.
        {"variant", std::make_shared<VarroPlatformDefinition>(), true, false, false, false, base},
        {"Ferro cannot capture", std::make_shared<FerroPlatformDefinition>(), false, false, false, false, base},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        usePlatform(c.platform);
        // Written for each case, also when false, so that the setting of the case before does not
        // carry over.
        commitEdit(
            [&] { Archive::editObject(videoPropertiesRef).as<VideoProperties>()->lowLatencyEnabled = c.lowLatency; });
        // Built after the platform and the setting are in place. It is not connected to the
        // followers, so load() has to read the state itself.
        FrameStoreModel m(c.variant);
        m.load(false);
        // The own actions are asked for, since the static functions answer for whichever model is
        // newest.
        EXPECT_EQ(m.ownVideoSnapshotAction()->isVisible(), c.visible);
        EXPECT_EQ(m.ownVideoSnapshotAction()->isEnabled(), c.enabled);
        EXPECT_EQ(m.ownVideoSnapshotAction()->toolTip().toStdString(), c.tip);
    }

    // Low latency comes before the full note.
    usePlatform(std::make_shared<CaskoPlatformDefinition>());
    commitEdit([] { Archive::editObject(videoPropertiesRef).as<VideoProperties>()->lowLatencyEnabled = true; });
    model->load(false);
    // One picture fills the store on this platform, so both reasons apply at once and their notes
    // are joined in a fixed order.
    importFiles({imageFile("a.png", picture(4, 4), "png")});
    EXPECT_EQ(model->ownVideoSnapshotAction()->toolTip().toStdString(),
              base + lowLatency + "\nFrame Store full. Remove frames to free up space.");
}

TEST_F(FrameStoreModelTest, CaptureRequestsOrWarns)
{
    model->load(false);
    model->captureFrame();
    EXPECT_TRUE(boxes.shown.empty());
    // Capturing does not add a picture here; it leaves a request in the snapshot state object, and
    // that is what can be checked.
    const Archive::ConstObjectPtr state = Archive::getObject(videoSnapshotStateRef);
    EXPECT_NE(state.as<VideoSnapshotState>()->request, VideoSnapshotState::NoRequest) << "a request was recorded";

    // On a platform that cannot capture, the failed request has to end in a warning and not in
    // silence.
    usePlatform(std::make_shared<FerroPlatformDefinition>());
    model->captureFrame();
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"Capture frame | Failed to request frame capture"}));
}

TEST_F(FrameStoreModelTest, RowsFollowRenamesNumbersAndRemovals)
{
    model->load(false);
    importFiles({imageFile("a.png", picture(4, 4), "png"), imageFile("b.png", picture(4, 4), "png")});
    ASSERT_EQ(model->rowCount(), 2);
    // The ids are taken now because later steps change and remove rows, while an id keeps naming
    // the same frame.
    const quint32 first = model->index(0, 0).data(FrameStoreModel::FrameIdRole).toUInt();
    const quint32 second = model->index(1, 0).data(FrameStoreModel::FrameIdRole).toUInt();
    EXPECT_EQ(model->indexOf(second), model->index(1, 0));
    // An id that is in no row gives an invalid index.
    EXPECT_FALSE(model->indexOf(4711).isValid());

    QSignalSpy something(model.get(), &FrameStoreModel::somethingChanged);
    std::unique_ptr<ArchiveCommand> rename = std::make_unique<SetFrameNameCommand>(second, QStringLiteral("Sunset"));
    ASSERT_TRUE(executeCommand(rename));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "Sunset"}));
    EXPECT_EQ(model->index(1, 0).data(Qt::ToolTipRole).toString().toStdString(), "Sunset");
    // At least one signal is asked for and not an exact count, since one command may touch more
    // than one object.
    EXPECT_GE(something.count(), 1);

    // A number moved through the directory changes that role only, not the order.
    std::unique_ptr<ArchiveCommand> renumber = std::make_unique<SetFrameUserNumber>(first, 7.0);
    ASSERT_TRUE(executeCommand(renumber));
    EXPECT_EQ(model->index(0, 0).data(FrameStoreModel::UserNumberRole).toInt(), 7);
    // Frame "first" now has number 7 and the other one 2, yet it stays in row 0: rows are not
    // re-sorted by number.
    EXPECT_EQ(model->index(0, 0).data(FrameStoreModel::FrameIdRole).toUInt(), first);

    something.clear();
    // Both callbacks answer true, so the command goes through without asking anyone.
    std::unique_ptr<ArchiveCommand> remove = std::make_unique<RemoveStoredFrameCommand>(
        first, [] { return true; }, [] { return true; });
    ASSERT_TRUE(executeCommand(remove));
    EXPECT_EQ(names(), (std::vector<std::string>{"Sunset"}));
    EXPECT_GE(something.count(), 1);
    EXPECT_FALSE(model->indexOf(first).isValid());

    something.clear();
    model->clear();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(something.count(), 0) << "closing the project says nothing";
}

TEST_F(FrameStoreModelTest, StoredFramesThatDoNotDecodeAreListedWithoutPicture)
{
    // Filed without a user number.
    commitEdit([] {
        auto data = std::make_unique<FrameImageData>();
        // A stored length beyond the cap: never inflated.
        data->compressedImageData = *compressFrameImage(QByteArray(64, 'x'));
        // One byte over the limit is enough; the compressed data itself is valid and holds 64
        // bytes.
        data->originalSize = qint32(MaxStoredFrameFileBytes + 1);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(data)));
        auto metadata = std::make_unique<FrameImageMetadata>();
        metadata->name = QStringLiteral("huge");
        Archive::addObject(FRAME_STORE_METADATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(metadata)));
    });
    // Installed before load(), because the message is written while the rows are built.
    LogCapture log;
    model->load(false);
    ASSERT_EQ(names(), (std::vector<std::string>{"huge"}));
    EXPECT_TRUE(model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // A frame without a number reports the largest 32-bit signed integer and not 0.
    EXPECT_EQ(model->index(0, 0).data(FrameStoreModel::UserNumberRole).toInt(), 2147483647);
    EXPECT_TRUE(log.contains("shows no picture")) << log.text();
}

TEST_F(FrameStoreModelTest, ExportWritesNumberedFilesWithTheImportedBytes)
{
    model->load(false);
    const QString logo = imageFile("logo.png", picture(40, 20), "png");
    const QString photo = imageFile("photo.jpg", picture(32, 32), "jpeg");
    importFiles({logo, photo});
    model->exportAll();
    EXPECT_EQ(dialogs.folderCaptions, (std::vector<std::string>{"Export all frames|"}));
    // The number is the user number with as many digits as the store's capacity has. The extension
    // comes from the stored format, so photo.jpg leaves as "02-photo.jpeg".
    EXPECT_EQ(folderEntries(target.path()), (QStringList{"01-logo.png", "02-photo.jpeg"}));
    // Equal bytes show that the imported file itself is kept and written, not a picture encoded
    // anew.
    EXPECT_BYTES(readFileBytes(target.filePath("01-logo.png")), readFileBytes(logo));
    EXPECT_BYTES(readFileBytes(target.filePath("02-photo.jpeg")), readFileBytes(photo));
    EXPECT_TRUE(dialogs.shownErrors.empty());
}

TEST_F(FrameStoreModelTest, ExportNumbersByTheCapacity)
{
    usePlatform(std::make_shared<FerroPlatformDefinition>());
    model->load(false);
    importFiles({imageFile("logo.png", picture(8, 8), "png")});
    model->exportAll();
    // With room for a single frame the number needs one digit, so there is no leading zero.
    EXPECT_EQ(folderEntries(target.path()), (QStringList{"1-logo.png"}));

    // An empty folder name is what a cancelled dialog gives; the unchanged listing shows that
    // nothing was written elsewhere in the target.
    dialogs.folder.clear();
    model->exportAll();
    EXPECT_EQ(folderEntries(target.path()), (QStringList{"1-logo.png"})) << "no folder chosen";
}

TEST_F(FrameStoreModelTest, NameClashesAreResolvedAsChosen)
{
    using Choice = Dialogs::ClashChoice;
    model->load(false);
    const QString a = imageFile("logo.png", picture(8, 8), "png");
    const QString b = imageFile("map.png", picture(9, 9), "png");
    importFiles({a, b});
    // Content that is no image, so a file that was overwritten can be told from one left alone.
    const QByteArray old("old");
    struct Case
    {
        const char *name;
        QStringList present;
        std::deque<Dialogs::ClashAnswer> answers;
        std::vector<std::string> asked;
        QStringList after;
        bool logoWritten;
        bool mapWritten;
    };
    // For "keep both", 01-logo.png and 01-logo(1).png are taken, so the new file becomes
    // 01-logo(2).png, and 02-map.png has no clash. A true in the answer applies it to later
    // clashes: "skip all" and "replace all" meet two but ask once. In the last case the logo was
    // already set to be replaced, yet Cancel at the map leaves both old files, so answers are
    // collected before anything is written.
    const Case cases[] = {
        {"keep both",
         {"01-logo.png", "01-logo(1).png"},
         {{Choice::KeepBoth, false}},
         {"01-logo.png"},
         {"01-logo(1).png", "01-logo(2).png", "01-logo.png", "02-map.png"},
         false,
         true},
        {"skip all",
         {"01-logo.png", "02-map.png"},
         {{Choice::Skip, true}},
         {"01-logo.png"},
         {"01-logo.png", "02-map.png"},
         false,
         false},
        {"replace all",
         {"01-logo.png", "02-map.png"},
         {{Choice::Replace, true}},
         {"01-logo.png"},
         {"01-logo.png", "02-map.png"},
         true,
         true},
        {"replace, then cancel writes nothing",
         {"01-logo.png", "02-map.png"},
         {{Choice::Replace, false}, {Choice::Cancel, false}},
         {"01-logo.png", "02-map.png"},
         {"01-logo.png", "02-map.png"},
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps files written by one from clashing in the next.
        QTemporaryDir folder;
        for (const QString &name : c.present)
            ASSERT_TRUE(writeFileBytes(folder.filePath(name), old));
        dialogs.folder = folder.path();
        dialogs.clashes.clear();
        dialogs.clashAnswers = c.answers;
        model->exportAll();
        EXPECT_EQ(dialogs.clashes, c.asked);
        EXPECT_EQ(folderEntries(folder.path()), c.after);
        // Compares the fixed name with the imported file. For "keep both" it is false, because the
        // logo went to another name.
        EXPECT_EQ(readFileBytes(folder.filePath("01-logo.png")) == readFileBytes(a), c.logoWritten);
        EXPECT_EQ(readFileBytes(folder.filePath("02-map.png")) == readFileBytes(b), c.mapWritten);
    }
}

TEST_F(FrameStoreModelTest, ExportNamesComeOnlyFromSafeParts)
{
    model->load(false);
    importFiles({imageFile("logo.png", picture(8, 8), "png")});
    const quint32 id = model->index(0, 0).data(FrameStoreModel::FrameIdRole).toUInt();
    // A crafted project: a format that is a path, a name with folders.
    commitEdit([&] {
        // The metadata is edited in the database directly, since an import would not produce such
        // values.
        auto *metadata = Archive::editObject(FRAME_STORE_METADATA_ARRAY_ID, id).as<FrameImageMetadata>();
        metadata->imageFormat = QByteArray("../x");
        metadata->name = QStringLiteral("../../evil.png");
    });
    // The target is a folder inside this one, so a file written one level too high shows up in the
    // outer listing.
    QTemporaryDir outer;
    const QString folder = outer.filePath(QStringLiteral("inner"));
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs.folder = folder;
    model->exportAll();
    EXPECT_EQ(folderEntries(outer.path()), (QStringList{"inner"}));
    // The folders are cut from the name, its own ending is not doubled, and the unusable format is
    // replaced: "../../evil.png" becomes "01-evil.png".
    EXPECT_EQ(folderEntries(folder), (QStringList{"01-evil.png"})) << "the format detected in the bytes";

    // The length of 8 is given because the literal contains a null byte, at which the constructor
    // without a length would stop. The extension ends at that byte.
    EXPECT_EQ(FrameTransfer::frameFileExtension(QByteArray("png\0../x", 8), QByteArray()).toStdString(), "png");
    // Upper case letters and a name of nine letters give no extension at all; nothing is shortened
    // or converted to fit.
    EXPECT_EQ(FrameTransfer::frameFileExtension(QByteArray("PNG"), QByteArray()).toStdString(), "");
    EXPECT_EQ(FrameTransfer::frameFileExtension(QByteArray("abcdefghi"), QByteArray()).toStdString(), "");
    // A file name with a folder part gives an error, and the outer folder still holds nothing but
    // "inner".
    const std::optional<FrameTransfer::ExportError> refused =
        FrameTransfer::writeFrameFile(folder, {QStringLiteral("../escape.png"), Archive::ConstObjectPtr()});
    ASSERT_TRUE(refused);
    EXPECT_EQ(folderEntries(outer.path()), (QStringList{"inner"}));
}

TEST_F(FrameStoreModelTest, FailedWritesFillTheErrorList)
{
    model->load(false);
    importFiles({imageFile("a.png", picture(8, 8), "png"), imageFile("b.png", picture(8, 8), "png")});
    // The chosen folder is gone by the time the files are written.
    dialogs.folder = target.filePath(QStringLiteral("gone"));
    model->exportAll();
    // Both files are listed: the first failure does not end the export.
    EXPECT_EQ(dialogs.shownErrors, (std::vector<std::string>{"01-a.png", "02-b.png"}));
}

TEST(FrameFileWriteTest, ReadOnlyFileSystemGivesAnErrorAndNoFile)
{
    // Mounting needs root, so the test is skipped for other users.
    SKIP_UNLESS_ROOT("mount a read-only file system");
    FrameImageData data;
    const QByteArray bytes(300, 'p');
    data.originalSize = bytes.size();
    data.compressedImageData = *compressFrameImage(bytes);
    const Archive::ConstObjectPtr handle(std::make_shared<FrameImageData>(data));
    // The lambda reports by its result: an empty string is success, any other text the reason for
    // failure. The file system has 1 << 20 bytes, which is 1 MiB.
    RUN_ON_PRIVATE_TMPFS(1 << 20, [&](const QString &mountPoint) -> std::string {
        // A remount is used because root could write despite read-only permission bits, but not on
        // a read-only file system.
        if (::mount(nullptr, mountPoint.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "cannot remount read-only";
        const auto error = FrameTransfer::writeFrameFile(mountPoint, {QStringLiteral("01-a.png"), handle});
        // The error has to name the file and carry a message, as the error list shows both for the
        // user to read.
        if (!error || error->first != QStringLiteral("01-a.png") || error->second.isEmpty())
            return "no error for a read-only folder";
        if (!folderEntries(mountPoint).isEmpty())
            return "a file was left";
        return std::string();
    });
}

TEST(FrameFileNameTest, NumberedNames)
{
    struct Case
    {
        quint32 n;
        const char *base;
        quint32 capacity;
        const char *name;
    };
    // The width is the number of digits in the capacity: 12 gives "01", 100 gives "007" and 9
    // gives "3". An empty base still keeps the dash, and a dot inside the base is not taken for an
    // extension.
    const Case cases[] = {
        {1, "logo", 12, "01-logo"}, {12, "logo", 12, "12-logo"}, {1, "logo", 1, "1-logo"},
        {7, "", 100, "007-"},       {3, "a.b", 9, "3-a.b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameTransfer::numberedFrameBaseName(c.n, QString::fromLatin1(c.base), c.capacity).toStdString(),
                  c.name);
    EXPECT_EQ(FrameTransfer::appendExtension(QStringLiteral("01-logo"), QStringLiteral("png")).toStdString(),
              "01-logo.png");
}

// While an import waits for its compression, the interface may ask again or close the project.
TEST_F(FrameStoreModelTest, ImportIsGuardedAgainstReentryAndProjectChanges)
{
    model->load(false);
    const QString a = imageFile("a.png", picture(8, 8), "png");
    // Hold the pool's only thread until the events handled during the wait have run.
    QThreadPool &pool = *QThreadPool::globalInstance();
    // The pool is shared by the whole test program, so its size is kept and put back at the end.
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore release;
    // Takes the single thread until the semaphore is released, so the compression started by the
    // import has to queue behind it.
    QFuture<void> blocker = QtConcurrent::run([&] { release.acquire(); });
    LogCapture log;
    bool ran = false;
    // A timer of 0 fires when events are next handled, which happens inside the import's wait and
    // not before importFiles() is called.
    QTimer::singleShot(0, [&] {
        ran = true;
        const int asked = dialogs.fileRequests;
        // Both calls come while the first import is still waiting and must return without opening
        // a dialog.
        model->importImages();
        model->exportAll();
        EXPECT_EQ(dialogs.fileRequests, asked) << "no second import";
        EXPECT_TRUE(dialogs.folderCaptions.empty()) << "no export meanwhile";
        // Clearing the model is what it sees when a project closes, so the waiting import has lost
        // the project it began with.
        model->clear();
        // Comes last: until then the import cannot finish, and without it the test would hang.
        release.release();
    });
    importFiles({a});
    // The blocker refers to the local semaphore, so it has to end before this function does.
    blocker.waitForFinished();
    pool.setMaxThreadCount(threads);
    // Without this check the expectations inside the timer could be skipped unnoticed.
    EXPECT_TRUE(ran);
    // Not even an empty command is recorded, unlike an import in which all files fail.
    EXPECT_EQ(harness.stack().count(), 0) << "the project changed: nothing stored";
    EXPECT_TRUE(log.contains("nothing is stored")) << log.text();
    EXPECT_FALSE(model->isBusy());

    // The same model is loaded again and imports normally, so an abandoned import does not leave
    // it busy.
    model->load(false);
    importFiles({a});
    EXPECT_EQ(model->rowCount(), 1) << "the guard is released";
}

TEST_F(FrameStoreModelTest, ActionsOfADestroyedModelAreNotHandedOut)
{
    // The fixture's model exists already, so this one is the newest and takes over the static
    // functions.
    auto newer = std::make_unique<FrameStoreModel>(false);
    EXPECT_EQ(FrameStoreModel::browseAction(), newer->ownBrowseAction());
    newer.reset();
    // They do not fall back to the older model, although it is alive and still has actions of its
    // own; a caller has to expect null.
    EXPECT_EQ(FrameStoreModel::browseAction(), nullptr);
    EXPECT_EQ(FrameStoreModel::exportAllAction(), nullptr);
    EXPECT_EQ(FrameStoreModel::videoSnapshotAction(), nullptr);
    EXPECT_NE(model->ownBrowseAction(), nullptr);
}

} // namespace
