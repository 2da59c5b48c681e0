// widget-gallery [folder]: renders the application's widgets in fixed sizes and states into PNG
// files, one per screen, for a reviewer to look at (by default into the build's artefacts folder).
// Every widget issue adds its screens here.
#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/notifications/NotificationController.h"
#include "hardware/HistogramData.h"
#include "hardware/UnitSeams.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "vortan_core/ProgressReporter.h"
#include "vortan_core/SoftwareVersion.h"
#include "vortan_widgets/HistogramWidget.h"
#include "vortan_widgets/Popover.h"
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "vortan_widgets/input/IpConfigurationWidget.h"
#include "widgets/blank_slate/BlankSlateWidget.h"
#include "widgets/delegates/ProjectFileDelegate.h"
#include "widgets/dialogs/FileLibraryDialog.h"
#include "widgets/dialogs/ZentavoDialog.h"
#include "widgets/dialogs/ZentavoInputDialog.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/editors/SpinBoxWithoutZeros.h"
#include "widgets/editors/ThumbWheelWidget.h"
#include "widgets/labels/BetaWarningLabel.h"
#include "widgets/labels/ControlledPropertyLabel.h"
#include "widgets/labels/CornerIndicatorButton.h"
#include "widgets/labels/DeviceRenderLabel.h"
#include "widgets/language/LogView.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/menu/SettingsHeaderLabel.h"
#include "widgets/notifications/NotificationToolBar.h"
#include "widgets/notifications/NotificationWidget.h"
#include "widgets/pages/ShutdownWidget.h"
#include "widgets/pages/ZentavoPagedToolWidget.h"
#include "widgets/progress/InitialisationProgressWidget.h"
#include "widgets/progress/ZentavoProgressWidget.h"
#include "widgets/project/CanvasCapacityWidget.h"
#include "widgets/project/CreateProjectWidget.h"
#include "widgets/settings/AboutWidget.h"
#include "widgets/settings/PreferencesWidget.h"
#include "widgets/style/ZentavoStyle.h"

#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

class Gallery
{
public:
    // mkpath makes missing parent folders as well. A folder that cannot be made shows up later, as
    // failed writes in save.
    explicit Gallery(QString folder) : m_folder(std::move(folder)) { QDir().mkpath(m_folder); }

    // A dialog's flash on show is run to its end first, unless the screen holds it at a time.
    void save(QWidget &widget, const QString &name)
    {
        // Shown before the animations are looked at, since a flash that starts on show is not
        // running earlier. Only running animations are moved to their end; a paused one keeps the
        // time its screen has set.
        widget.show();
        for (QVariantAnimation *animation : widget.findChildren<QVariantAnimation *>())
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
        // Lets the pending layout and paint events run, so that the picture shows the widget in
        // its settled state.
        QCoreApplication::processEvents();
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        // A failed write is reported and remembered, but the run goes on so that the remaining
        // screens are still made; main turns the flag into the exit code.
        if (!widget.grab().save(path)) {
            std::fprintf(stderr, "widget-gallery: cannot write %s\n", qPrintable(path));
            m_failed = true;
        }
        // Hidden again so that a widget used for several screens gets a fresh show for the next
        // one.
        widget.hide();
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

void dialogs(Gallery &gallery)
{
    ZentavoDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Dialog"));
    dialog.resize(int(dpiScaled(300)), int(dpiScaled(200)));
    gallery.save(dialog, QStringLiteral("dialog"));
    // The same dialog serves three screens and its options add up, so the highlighted one also has
    // the close button.
    dialog.setOption(ZentavoDialog::CloseButton, true);
    gallery.save(dialog, QStringLiteral("dialog-close-button"));
    dialog.setOption(ZentavoDialog::HighlightOnShow, true);
    // Shown here and not left to save, because the flash must have started before it can be held.
    // The show in save then changes nothing, as the dialog is already visible.
    dialog.show();
    auto *animation = dialog.findChild<QVariantAnimation *>();
    // Paused before the time is set, so the flash stays at 200 ms while save processes events, and
    // save does not take it for a running one.
    animation->pause();
    animation->setCurrentTime(200);
    gallery.save(dialog, QStringLiteral("dialog-highlight-200ms"));

    ZentavoInputDialog input;
    input.setWindowTitle(QStringLiteral("New Project"));
    input.setLabelText(QStringLiteral("Choose a name for the project"));
    input.setText(QStringLiteral("Show"));
    // The size hint depends on the label and the text, so it is read after both are set.
    input.resize(input.sizeHint());
    gallery.save(input, QStringLiteral("input-dialog"));

    ZentavoMessageBox box;
    box.setWindowTitle(QStringLiteral("Delete"));
    box.setText(QStringLiteral("Delete the project?"));
    box.setInformativeText(QStringLiteral("It cannot be restored."));
    box.addStandardButton(QDialogButtonBox::Ok);
    box.addStandardButton(QDialogButtonBox::Cancel);
    box.resize(box.sizeHint());
    gallery.save(box, QStringLiteral("message-box"));
}

// A file library over a fixed list, in both modes.
class GalleryFileLibrary : public FileLibraryDialog
{
public:
    GalleryFileLibrary()
    {
        m_files.setStringList({QStringLiteral("firmware-3.4.0.pkg"), QStringLiteral("firmware-3.5.1.pkg")});
        // A view has a selection model for its data only once a model is set, so the connection
        // follows setModel. The current index comes last, so that the change of selection it
        // causes already reaches cacheSelected.
        libraryList->setModel(&m_files);
        connect(libraryList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &FileLibraryDialog::cacheSelected);
        importButton->setEnabled(true);
        libraryList->setCurrentIndex(m_files.index(1));
    }
    // The actions have empty bodies: the pictures need the buttons and the list, and pressing a
    // button here would change nothing.
    void import() override { }
    void exportSelected() override { }
    void activateSelected() override { }
    void deleteSelected() override { }

private:
    QStringListModel m_files;
};

void fileLibrary(Gallery &gallery)
{
    GalleryFileLibrary library;
    library.setWindowTitle(QStringLiteral("Processor Firmware"));
    gallery.save(library, QStringLiteral("file-library-browse"));
    library.setMode(FileLibraryDialog::Choose);
    gallery.save(library, QStringLiteral("file-library-choose"));
}

void networkForms(Gallery &gallery)
{
    IpConfigurationWidget form;
    form.setIpAddress(QHostAddress(QStringLiteral("192.168.1.20")));
    form.setSubnet(QHostAddress(QStringLiteral("255.255.255.0")));
    form.setDefaultGateway(QHostAddress(QStringLiteral("192.168.1.1")));
    form.adjustSize();
    gallery.save(form, QStringLiteral("ip-configuration-static"));
    form.setDefaultGateway(QHostAddress(QStringLiteral("192.168.2.1")));
    form.adjustSize();
    gallery.save(form, QStringLiteral("ip-configuration-gateway-outside"));
    // The gateway outside the network is still the last one set when DHCP is switched on.
    form.setDhcpEnabled(true);
    form.adjustSize();
    gallery.save(form, QStringLiteral("ip-configuration-dhcp"));
}

void popovers(Gallery &gallery)
{
    struct Screen
    {
        const char *name;
        QRect anchor;
        Qt::Edge side;
    };
    // The anchors are placed for a window of 400 by 300 and a content of 160 by 80. The second
    // anchor ends at y 284 and leaves 16 pixels below it, too few for the content. The third has
    // its centre at x 360, so a content centred on it would reach x 440, past the right edge.
    for (const Screen &screen : {Screen{"popover-below", {150, 20, 100, 24}, Qt::BottomEdge},
                                 Screen{"popover-flipped-above", {150, 260, 100, 24}, Qt::BottomEdge},
                                 Screen{"popover-right-edge", {330, 20, 60, 24}, Qt::BottomEdge},
                                 Screen{"popover-left", {300, 120, 60, 24}, Qt::LeftEdge}}) {
        QWidget window;
        window.resize(400, 300);
        auto *anchor = new QPushButton(QStringLiteral("Anchor"), &window);
        anchor->setGeometry(screen.anchor);
        QLabel content(QStringLiteral("Popover content"));
        content.setFixedSize(160, 80);
        content.setAlignment(Qt::AlignCenter);
        // The window is shown first, so that the anchor is visible and has its place when the
        // popover is positioned against it.
        window.show();
        Popover::show(&content, anchor, anchor->rect(), screen.side, true);
        gallery.save(window, QString::fromLatin1(screen.name));
        // The content and the window live on the stack of this pass, so the popover is closed
        // before they are destroyed.
        Popover::closeAll();
    }
}

void labels(Gallery &gallery)
{
    // The result is dereferenced at once, so the version must be one for which create returns a
    // label. The unique pointer deletes the label at the end.
    std::unique_ptr<BetaWarningLabel> beta(BetaWarningLabel::create(SoftwareVersion(1, 0, 0, 0x81)));
    gallery.save(*beta, QStringLiteral("beta-warning-label"));

    DeviceRenderLabel render;
    gallery.save(render, QStringLiteral("render-outline"));
    // The model number becomes part of the file name, so this list gives render-0 to render-3 and
    // render-6.
    for (int model : {0, 1, 2, 3, 6}) {
        render.setPixmap(ZentavoStyle::instance()->processorRender(model));
        gallery.save(render, QStringLiteral("render-%1").arg(model));
    }

    CornerIndicatorButton button;
    button.setFixedSize(int(dpiScaled(60)), int(dpiScaled(60)));
    button.setIconSize(QSize(int(dpiScaled(32)), int(dpiScaled(32))));
    gallery.save(button, QStringLiteral("corner-button-off"));
    // The states build on each other: the last picture of the button is lit and has the text as
    // well.
    button.setLit(true);
    gallery.save(button, QStringLiteral("corner-button-lit"));
    button.setCornerText(QStringLiteral("12"));
    gallery.save(button, QStringLiteral("corner-button-lit-text"));

    ControlledPropertyLabel controlled;
    controlled.setText(QStringLiteral("Brightness"));
    controlled.resize(int(dpiScaled(160)), int(dpiScaled(20)));
    gallery.save(controlled, QStringLiteral("controlled-label-free"));
    // The file names tell the states apart: the first flag alone is the assigned state, both
    // together the driven one.
    controlled.setControlState(true, false);
    gallery.save(controlled, QStringLiteral("controlled-label-assigned"));
    controlled.setControlState(true, true);
    gallery.save(controlled, QStringLiteral("controlled-label-driven"));
}

// The histogram of a picture with a bright sky and a dark foreground, in every view and scale;
// and a paged tool widget with its page actions in a tool bar.
void histogramsAndPages(Gallery &gallery)
{
    auto data = std::make_shared<HistogramData>();
    // The buffer holds little-endian 32-bit numbers: four channels of 256 bins, then the largest
    // count of each channel. Bin 10 of channel 2 lies at byte 4 * (2 * 256 + 10) = 2088, and that
    // channel's largest count at byte 4 * (1024 + 2) = 4104.
    for (int channel = 0; channel < 4; ++channel) {
        uint32_t largest = 0;
        for (int bin = 0; bin < 256; ++bin) {
            // The counts are two bell curves over a floor of 300. The dark one peaks at bin 40 + 8
            // * channel and the sky at 190 - 12 * channel, so channel 0 has its peaks at 40 and
            // 190 and channel 3 at 64 and 154. The shift keeps the channels apart in the overlaid
            // view.
            const double dark = std::exp(-std::pow((bin - 40 - 8 * channel) / 18.0, 2));
            const double sky = std::exp(-std::pow((bin - 190 + 12 * channel) / 25.0, 2));
            const auto count = uint32_t(40000 * dark + 25000 * sky + 300);
            qToLittleEndian<quint32>(count, data->bytes.data() + 4 * (channel * 256 + bin));
            largest = std::max(largest, count);
        }
        qToLittleEndian<quint32>(largest, data->bytes.data() + 4 * (1024 + channel));
    }
    HistogramWidget histogram;
    histogram.resize(histogram.sizeHint());
    histogram.setHistogram(data);
    // Indexed by the view mode, so the names must follow the order of the enum, with Luma at 0 and
    // RgbOverlaid at 5. Two scales and six modes give twelve pictures.
    const char *modes[] = {"luma", "red", "green", "blue", "parade", "overlaid"};
    for (int scale : {HistogramWidget::Linear, HistogramWidget::Logarithmic}) {
        histogram.setScale(scale);
        for (int mode = HistogramWidget::Luma; mode <= HistogramWidget::RgbOverlaid; ++mode) {
            histogram.setViewMode(mode);
            gallery.save(histogram,
                         QStringLiteral("histogram-%1-%2")
                             .arg(QLatin1String(modes[mode]),
                                  scale == HistogramWidget::Linear ? QStringLiteral("linear") : QStringLiteral("log")));
        }
    }

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new QToolBar(&window);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *paged = new ZentavoPagedToolWidget(&window);
    for (int id : {1, 2, 3}) {
        auto *page = new QLabel(QStringLiteral("Settings page %1").arg(id));
        page->setAlignment(Qt::AlignCenter);
        // addPage returns the action that goes into the bar. The id given here is the number
        // setCurrentPage takes below, so the picture shows "Settings page 2".
        bar->addAction(paged->addPage(page, QStringLiteral("Page %1").arg(id), QIcon(), id));
    }
    layout->addWidget(bar);
    layout->addWidget(paged, 1);
    paged->setCurrentPage(2);
    window.resize(int(dpiScaled(320)), int(dpiScaled(160)));
    gallery.save(window, QStringLiteral("paged-tool-widget"));
}

void progressPages(Gallery &gallery)
{
    // The page is given the reporter's address, so the reporter is declared first and is destroyed
    // after the page.
    ProgressReporter reporter;
    ZentavoProgressWidget page(&reporter);
    page.resize(1024, 600);
    page.setHeading(QStringLiteral("Saving Project"));
    page.setText(QStringLiteral("Compressing"));
    page.setProgress(1, 2);
    gallery.save(page, QStringLiteral("progress-half"));
    page.setHeading(QString());
    // A total of 0 allows no fraction, which is the busy state; the step before, 1 of 2, is the
    // half-full one. The empty heading is part of this screen too.
    page.setProgress(0, 0);
    gallery.save(page, QStringLiteral("progress-busy"));

    ProgressReporter startup;
    InitialisationProgressWidget startupPage(&startup);
    startupPage.resize(1024, 600);
    // Here the texts go to the reporter after the page was made, and not to the page itself, so
    // the picture also shows that the page follows its reporter.
    startup.setText(QStringLiteral("Starting"));
    startup.setDetailText(QStringLiteral("Loading Projects"));
    gallery.save(startupPage, QStringLiteral("startup-page"));
}

// The new-project form per platform family and the capacity editor over its budget.
void projectForm(Gallery &gallery)
{
    const std::pair<const char *, std::shared_ptr<const PlatformDefinition>> platforms[] = {
        {"casko", std::make_shared<CaskoPlatformDefinition>()},
        {"varro", std::make_shared<VarroPlatformDefinition>()},
        {"orlen", std::make_shared<OrlenPlatformDefinition>()},
    };
    for (const auto &[name, definition] : platforms) {
        // A new form per platform, so that no state of one platform's form carries over into the
        // next picture.
        CreateProjectWidget form(nullptr);
        form.setPlatform(definition, false);
        gallery.save(form, QStringLiteral("new-project-%1").arg(QString::fromLatin1(name)));
    }
    // The capacity widget is given a plain pointer to this definition, so it is declared first and
    // outlives the widget.
    const VarroPlatformDefinition varro;
    CanvasCapacityWidget capacity;
    capacity.setPlatformCapabilities(&varro);
    // 3840 by 2160 is 8,294,400 pixels, and 120 frames make that 995,328,000 pixels a second.
    // Together with low latency this is the load for the over-budget screen.
    CanvasCapacity tooLarge(QSize(3840, 2160), FrameRate(120, false));
    tooLarge.ultraLowLatency = true;
    tooLarge.setHeight(2160);
    capacity.setCapacity(tooLarge);
    gallery.save(capacity, QStringLiteral("canvas-capacity-over-budget"));
}

void controls(Gallery &gallery)
{
    SegmentedControl segments;
    segments.addItem(QStringLiteral("Fill"));
    segments.addItem(QStringLiteral("Fit"));
    segments.addItem(QStringLiteral("Stretch"));
    // Index 2 is "Stretch" and index 1 "Fit", so one picture shows a plain, a chosen and a
    // disabled segment.
    segments.setItemEnabled(2, false);
    segments.setCurrentIndex(1);
    // The minimum size depends on the items, so it is read after they are added. The 30 pixels
    // leave the segments some room to spread.
    segments.resize(segments.minimumSizeHint().width() + 30, segments.minimumSizeHint().height());
    gallery.save(segments, QStringLiteral("segmented-control"));

    SearchField search;
    search.resize(int(dpiScaled(240)), search.sizeHint().height());
    gallery.save(search, QStringLiteral("search-field-empty"));
    search.setText(QStringLiteral("wall"));
    gallery.save(search, QStringLiteral("search-field-text"));

    MenuWidget menu;
    auto *root = new QWidget;
    // The page is the parent of its actions and is destroyed together with them.
    root->addAction(new QAction(QStringLiteral("Open Project"), root));
    root->addAction(new QAction(QStringLiteral("Settings"), root));
    auto *heading = new SettingsHeaderLabel(root);
    heading->setText(QStringLiteral("Network"));
    auto *layout = new QVBoxLayout(root);
    layout->addWidget(heading);
    layout->addStretch(1);
    menu.addPage(root);
    menu.setRootPage(root);
    menu.setRootBack(true);
    menu.resize(640, 300);
    gallery.save(menu, QStringLiteral("menu-widget"));

    QStandardItemModel projects;
    for (int i = 0; i < 3; ++i) {
        auto *entry = new QStandardItem;
        // The name and the time are stored under roles of their own and nothing under the display
        // role, so the delegate has to paint from these two. The three entries are dated 18, 19
        // and 20 December.
        entry->setData(QStringLiteral("Main hall wall, evening show, version %1.zvb").arg(i + 1), Qt::UserRole + 1);
        entry->setData(QDateTime(QDate(2026, 12, 18 + i), QTime(20, 15)), Qt::UserRole + 2);
        projects.appendRow(entry);
    }
    QListView list;
    ProjectFileDelegate delegate;
    // A view does not take ownership of its delegate, so one on the stack can be used here.
    list.setItemDelegate(&delegate);
    list.setModel(&projects);
    list.resize(600, int(dpiScaled(130)));
    gallery.save(list, QStringLiteral("project-list"));

    QStandardItemModel lines(0, 3);
    for (int i = 0; i < 20; ++i)
        lines.appendRow(
            {new QStandardItem(QStringLiteral("20:15:%1").arg(i, 2, 10, QLatin1Char('0'))),
             new QStandardItem(QStringLiteral("Debug")),
             new QStandardItem(QStringLiteral("Panel network port 1: card %1 answered the rescan").arg(i))});
    LogView log(&lines);
    log.resize(640, 240);
    gallery.save(log, QStringLiteral("log-view"));
}

// A processor's status page with fixed values.
class GalleryStatusModel : public AbstractPropertyModel
{
public:
    void retranslate() override { }
    void refresh() override { }
    QVariant value(int property) const override
    {
        // A property without a case gives an invalid QVariant, which means that there is no value
        // for it.
        switch (property) {
        case 0:
            return QVariant::fromValue(SoftwareVersion(3, 2, 1));
        case 1:
            return QStringLiteral("4f2a9c1");
        case 10:
            return QStringLiteral("CV-204518");
        case 17:
            // The suffix makes the variant hold an unsigned int; a plain 2 would be stored as an
            // int.
            return 2u;
        default:
            return QVariant();
        }
    }
};

// The start screen per model over a library of none, three and fifty projects in a folder of its
// own.
void startScreens(Gallery &gallery)
{
    QTemporaryDir root;
    Hardware::UnitSeams unit;
    // The temporary folder is the storage root for as long as seams lives. The order of
    // declaration matters: seams ends before root, so the folder is deleted only after the roots
    // no longer point to it.
    unit.roots = Hardware::StorageRoots(root.path());
    const Hardware::ScopedUnitSeams seams(unit);
    // The projects folder is made under the new root, so this must come after the seams are
    // installed and before the library is created over it.
    QDir().mkpath(projectsDirectory());
    ProjectLibrary::create();
    QStandardItemModel log(0, 3);
    GalleryStatusModel status;
    const QDateTime newest(QDate(2026, 12, 19), QTime(18, 0));
    // Counts the projects over all passes, so a later pass adds only what is lacking: none at
    // first, then 1 to 3, then 4 to 50.
    int made = 0;
    for (int count : {0, 3, 50}) {
        for (; made < count; ++made) {
            QFile file(QDir(projectsDirectory()).filePath(QStringLiteral("Show %1.zvb").arg(made + 1)));
            // setFileTime needs an open file, and the flush comes first so that a buffered write
            // does not change the time again. Each project is an hour older than the one before
            // it: the first is dated 18:00, the third 16:00.
            if (file.open(QIODevice::WriteOnly) && file.write("project") > 0 && file.flush())
                file.setFileTime(newest.addSecs(-3600 * made), QFileDevice::FileModificationTime);
            file.close();
            ProjectLibrary::instance()->addFile(file.fileName());
        }
        // The library's rows may arrive later, through events, and qWait processes these. The wait
        // ends after 300 rounds of 10 ms, about three seconds, and the screens are then made with
        // the rows that are there.
        for (int i = 0; i < 300 && ProjectLibrary::instance()->rowCount() != count; ++i)
            QTest::qWait(10);
        const std::pair<const char *, std::shared_ptr<const PlatformDefinition>> platforms[] = {
            {"casko", std::make_shared<CaskoPlatformDefinition>()},
            {"varro", std::make_shared<VarroPlatformDefinition>()},
            {"orlen", std::make_shared<OrlenPlatformDefinition>()},
        };
        for (const auto &[name, definition] : platforms) {
            BlankSlateWidget screen(&log, nullptr);
            BlankSlateWidget::Platform platform;
            platform.definition = definition;
            platform.statusModel = &status;
            screen.setPlatformParts(platform);
            screen.resize(int(dpiScaled(1024)), int(dpiScaled(700)));
            gallery.save(screen, QStringLiteral("start-screen-%1-%2").arg(QString::fromLatin1(name)).arg(count));
        }
    }
    // Made after the loop, so this screen without a platform stands over the library of fifty
    // projects.
    BlankSlateWidget screen(&log, nullptr);
    screen.resize(int(dpiScaled(1024)), int(dpiScaled(700)));
    gallery.save(screen, QStringLiteral("start-screen-no-platform"));
    // The library goes while the seams and the temporary folder are still in place.
    ProjectLibrary::destroy();
}

// The spin boxes and the thumb wheel, the notification strip and row, and the safe switch-off page.
void editorsNotificationsAndShutdown(Gallery &gallery)
{
    QWidget editors;
    auto *layout = new QVBoxLayout(&editors);
    auto *position = new PositionSpinBox(&editors);
    position->setRange(-1000, 1000);
    position->setValue(12.5);
    auto *blank = new PositionSpinBox(&editors);
    blank->setBlank(true);
    auto *rotation = new RotationSpinBox(&editors);
    rotation->setValue(-90);
    auto *trimmed = new SpinBoxWithoutZeros(&editors);
    trimmed->setDecimals(3);
    // A value of 1.0 with three decimals is the case in which trailing zeros would appear.
    trimmed->setValue(1.0);
    auto *wheels = new QHBoxLayout;
    auto *vertical = new ThumbWheelWidget(&editors);
    vertical->setFixedHeight(int(dpiScaled(80)));
    vertical->setValue(130);
    wheels->addWidget(vertical);
    wheels->addWidget(new ThumbWheelWidget(Qt::Horizontal, &editors, -100, 100, 10, 0));
    // The boxes are of different classes, so the list names their common base; no type could be
    // deduced from the pointers alone.
    for (QWidget *box : std::initializer_list<QWidget *>{position, blank, rotation, trimmed})
        layout->addWidget(box);
    // The inner layout is made without a parent and gets one here, when the outer layout takes it
    // over.
    layout->addLayout(wheels);
    editors.resize(int(dpiScaled(240)), editors.sizeHint().height());
    gallery.save(editors, QStringLiteral("spin-boxes-and-thumb-wheels"));

    QAction open(QStringLiteral("Open settings"));
    Notification notification;
    notification.text = [] { return QStringLiteral("Input 2 lost its signal"); };
    notification.toolTip = [] { return QStringLiteral("The input was unplugged or switched off"); };
    notification.level = Notification::Error;
    notification.flags = Notification::TickerImmediate | Notification::TickerHold | NotificationWidget::TickerHighlight;
    // The strip exists before the notification is posted, so that it is there to receive it.
    NotificationToolBar bar;
    bar.resize(int(dpiScaled(600)), bar.sizeHint().height());
    const NotificationId lit = NotificationController::post(notification);
    gallery.save(bar, QStringLiteral("notification-strip-highlighted-error"));
    // The same object is changed for the second post: no flags, a warning and an action, while the
    // text and the tool tip stay as they were.
    notification.flags = 0;
    notification.level = Notification::Warning;
    notification.action = &open;
    NotificationWidget row;
    row.setNotificationId(NotificationController::post(notification));
    row.resize(int(dpiScaled(600)), row.sizeHint().height());
    gallery.save(row, QStringLiteral("notification-row-with-action"));
    NotificationController::remove(lit);
    // The second notification points to the action on this function's stack, so the controller is
    // emptied before the function returns.
    NotificationController::clearAll();

    // The function handed in just returns true, so a call to it has no effect on the machine.
    ShutdownWidget shutdown(nullptr, [] { return true; });
    shutdown.setProcessorType(7);
    shutdown.resize(int(dpiScaled(800)), int(dpiScaled(400)));
    gallery.save(shutdown, QStringLiteral("shutdown-page"));
}

// The application style on a sample form: the six text styles, an edit, a spin box with a special
// value, a combo box, check boxes, tabs and a separator line.
void styleSample(Gallery &gallery)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    const char *texts[] = {"Normal", "Bold", "Bright", "Bold bright", "Error", "Warning"};
    // The number is both the subscript of the text and the value of the property the style reads,
    // so the texts must keep the order of the style numbers and the limit must match their count.
    for (unsigned style = 0; style < 6; ++style) {
        auto *label = new QLabel(QString::fromLatin1(texts[style]), &form);
        label->setProperty("label_style", style);
        layout->addWidget(label);
    }
    layout->addWidget(new QLineEdit(QStringLiteral("Edit"), &form));
    auto *spin = new QSpinBox(&form);
    // A spin box shows the special text in place of its minimum. A new QSpinBox has the minimum 0
    // and the value 0, so it reads "Off".
    spin->setSpecialValueText(QStringLiteral("Off"));
    layout->addWidget(spin);
    auto *combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("First"), QStringLiteral("Second")});
    layout->addWidget(combo);
    auto *checked = new QCheckBox(QStringLiteral("Checked"), &form);
    checked->setChecked(true);
    layout->addWidget(checked);
    auto *disabled = new QCheckBox(QStringLiteral("Disabled"), &form);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    auto *tabs = new QTabBar(&form);
    tabs->addTab(QStringLiteral("First"));
    tabs->addTab(QStringLiteral("Second"));
    layout->addWidget(tabs);
    auto *line = new QFrame(&form);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    // The width is fixed, while the height is taken from the size hint once all rows are in the
    // layout.
    form.resize(int(dpiScaled(300)), form.sizeHint().height());
    gallery.save(form, QStringLiteral("style-sample"));
}

// The preferences page and the About page, each as the settings screen shows it.
void preferencesAndAboutPages(Gallery &gallery)
{
    PreferencesWidget preferences;
    preferences.resize(int(dpiScaled(375)), int(dpiScaled(252)));
    gallery.save(preferences, QStringLiteral("preferences-page"));
    AboutWidget about;
    about.resize(int(dpiScaled(800)), int(dpiScaled(600)));
    gallery.save(about, QStringLiteral("about-page"));
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable must be set
    // before that. A value given by the caller is kept; with none, "offscreen" lets the gallery
    // run without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    // The preferences the start screen reads are kept in a folder of the run, not the user's.
    QTemporaryDir settings;
    QCoreApplication::setOrganizationName(QStringLiteral("CorvaneGallery"));
    // setPath does not affect QSettings objects that already exist, so both formats are redirected
    // before the first widget is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // The style and palette as the program installs them.
    QApplication::setStyle(ZentavoStyle::instance());
    QApplication::setPalette(ZentavoStyle::instance()->standardPalette());
    // The macro must expand to a plain string literal, as QStringLiteral takes nothing else. The
    // folder argument is read in the local encoding.
    Gallery gallery(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(CORVANE_GALLERY_FOLDER));
    dialogs(gallery);
    fileLibrary(gallery);
    networkForms(gallery);
    popovers(gallery);
    labels(gallery);
    progressPages(gallery);
    projectForm(gallery);
    controls(gallery);
    histogramsAndPages(gallery);
    startScreens(gallery);
    editorsNotificationsAndShutdown(gallery);
    styleSample(gallery);
    preferencesAndAboutPages(gallery);
    // The exit code is 1 when at least one picture could not be written, so a calling script can
    // notice it.
    return gallery.failed() ? 1 : 0;
}
