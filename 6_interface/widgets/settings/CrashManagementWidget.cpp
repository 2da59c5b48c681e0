#include "widgets/settings/CrashManagementWidget.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications/UncleanShutdownNotice.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "os/files/FileSystem.h"
#include "vortan_core/EventLoopTask.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/dialogs/FileDialogs.h"
#include "widgets/progress/WorkerProgressPage.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyleOption>

namespace {

constexpr int IconSquare = 50;
constexpr int IconSize = 48;
// How many file names a failure box lists before "...".
constexpr int NamesShown = 5;
// Each copy may take this long before the watchdog would end the program.
constexpr uint32_t CopyWatchdogSeconds = 60;

QString crashPageText(const char *text)
{
    return QCoreApplication::translate("CrashManagementWidget", text);
}

ZentavoPreferences &preferences()
{
    return *ZentavoPreferences::instance();
}

} // namespace

void CrashReportDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(option.rect, option.palette.alternateBase());
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(
            group, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }

    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    const QPixmap pixmap = icon.pixmap(IconSize, IconSize);
    if (!pixmap.isNull()) {
        const QSize size = pixmap.size() / pixmap.devicePixelRatio();
        painter->drawPixmap(option.rect.x() + (IconSquare - size.width()) / 2,
                            option.rect.y() + (IconSquare - size.height()) / 2, pixmap);
    }

    QFont font = option.font;
    font.setWeight(75);
    font.setPixelSize(13);
    painter->setFont(font);
    painter->drawText(option.rect.adjusted(IconSquare, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize CrashReportDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(100, 50);
}

void Ui::CrashManagementWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("CrashManagementWidget"));
    form->resize(440, 353);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    showCrashDialogLabel = new QLabel(form);
    showCrashDialogLabel->setObjectName(QStringLiteral("showCrashDialogLabel"));
    showCrashDialogLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(showCrashDialogLabel, 0, 0);
    showCrashDialogEdit = new QCheckBox(form);
    showCrashDialogEdit->setObjectName(QStringLiteral("showCrashDialogEdit"));
    gridLayout->addWidget(showCrashDialogEdit, 0, 1);

    crashTimeoutLabel = new QLabel(form);
    crashTimeoutLabel->setObjectName(QStringLiteral("crashTimeoutLabel"));
    crashTimeoutLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(crashTimeoutLabel, 1, 0);
    timeoutLayout = new QHBoxLayout;
    restartTimeoutEdit = new QSpinBox(form);
    restartTimeoutEdit->setObjectName(QStringLiteral("restartTimeoutEdit"));
    restartTimeoutEdit->setRange(0, 3600);
    timeoutLayout->addWidget(restartTimeoutEdit);
    timeoutLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(timeoutLayout, 1, 1);

    autoSaveInfoLabel = new QLabel(form);
    autoSaveInfoLabel->setObjectName(QStringLiteral("autoSaveInfoLabel"));
    autoSaveInfoLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(autoSaveInfoLabel, 2, 0, 1, 2);

    line = new QFrame(form);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    gridLayout->addWidget(line, 3, 0, 1, 2);

    savedReportsLabel = new QLabel(form);
    savedReportsLabel->setObjectName(QStringLiteral("savedReportsLabel"));
    savedReportsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(savedReportsLabel, 5, 0, 1, 2);

    buttonLayout = new QHBoxLayout;
    exportButton = new QPushButton(form);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    buttonLayout->addWidget(exportButton);
    deleteButton = new QPushButton(form);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    buttonLayout->addWidget(deleteButton);
    deleteAllButton = new QPushButton(form);
    deleteAllButton->setObjectName(QStringLiteral("deleteAllButton"));
    buttonLayout->addWidget(deleteAllButton);
    buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(buttonLayout, 6, 0, 1, 2);

    crashReportList = new QListWidget(form);
    crashReportList->setObjectName(QStringLiteral("crashReportList"));
    gridLayout->addWidget(crashReportList, 7, 0, 1, 2);
}

void Ui::CrashManagementWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(crashPageText("Form"));
    showCrashDialogLabel->setText(crashPageText("Enable Crash Reporter"));
    showCrashDialogEdit->setText(QString());
    crashTimeoutLabel->setText(crashPageText("Crash Reporter Timeout"));
    restartTimeoutEdit->setSuffix(crashPageText(" secs"));
    restartTimeoutEdit->setSpecialValueText(crashPageText("Never"));
    autoSaveInfoLabel->setText(crashPageText("Crash reports will be auto-saved"));
    savedReportsLabel->setText(crashPageText("Saved Crash Reports"));
    exportButton->setText(crashPageText("Export"));
    deleteButton->setText(crashPageText("Delete"));
    deleteAllButton->setText(crashPageText("Delete All"));
}

CrashManagementWidget::CrashManagementWidget(QWidget *parent) : TranslatableWidget(parent)
{
    retranslateUi(this);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    savedReportsLabel->setProperty("label_style", 1);
    QPalette listPalette = crashReportList->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        listPalette.setColor(group, QPalette::Base, Qt::transparent);
        listPalette.setColor(group, QPalette::Text, Qt::white);
    }
    crashReportList->setPalette(listPalette);
    crashReportList->setItemDelegate(new CrashReportDelegate(crashReportList));
    crashReportList->setMouseTracking(true);

    refreshReports();

    connect(showCrashDialogEdit, &QCheckBox::toggled, this, &CrashManagementWidget::onShowDialogToggled);
    connect(restartTimeoutEdit, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CrashManagementWidget::onTimeoutChanged);
    connect(crashReportList, &QListWidget::itemSelectionChanged, this, &CrashManagementWidget::selectReports);
    connect(exportButton, &QPushButton::clicked, this, &CrashManagementWidget::exportSelectedReports);
    connect(deleteButton, &QPushButton::clicked, this, &CrashManagementWidget::deleteSelectedReports);
    connect(deleteAllButton, &QPushButton::clicked, this, &CrashManagementWidget::deleteAllReports);
    connect(&preferences(), &Preferences::valueChanged, this, &CrashManagementWidget::handlePreferenceValueChange);

    exportButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

CrashManagementWidget::~CrashManagementWidget() = default;

QString CrashManagementWidget::reportFolder()
{
    return dataDirectory() + QStringLiteral("/crash_dumps");
}

void CrashManagementWidget::refreshReports()
{
    crashReportList->clear();
    const QFileInfoList reports =
        QDir(reportFolder()).entryInfoList({QStringLiteral("*.cdp")}, QDir::Files, QDir::Time);
    QFileIconProvider icons;
    for (const QFileInfo &report : reports) {
        QIcon icon = icons.icon(report);
        if (icon.isNull())
            icon = icons.icon(QFileIconProvider::File);
        auto *item = new QListWidgetItem(icon, report.fileName());
        item->setData(PathRole, report.absoluteFilePath());
        crashReportList->addItem(item);
    }
    deleteAllButton->setEnabled(crashReportList->count() > 0);
}

void CrashManagementWidget::showEvent(QShowEvent *event)
{
    TranslatableWidget::showEvent(event);
    const bool showDialog = preferences().value(ZentavoPreferences::ShowCrashDialog).toBool();
    const uint timeout = preferences().value(ZentavoPreferences::CrashRestartTimeout).toUInt();
    {
        const QSignalBlocker blockCheck(showCrashDialogEdit);
        showCrashDialogEdit->setChecked(showDialog);
    }
    {
        const QSignalBlocker blockSpin(restartTimeoutEdit);
        restartTimeoutEdit->setValue(int(timeout));
    }
    restartTimeoutEdit->setEnabled(showDialog);
    autoSaveInfoLabel->setVisible(!showDialog || timeout != 0);
    NotificationController::remove(uncleanShutdownNotificationId());
}

void CrashManagementWidget::handlePreferenceValueChange(uint id, QVariant value)
{
    if (id == ZentavoPreferences::CrashRestartTimeout) {
        const QSignalBlocker blockSpin(restartTimeoutEdit);
        restartTimeoutEdit->setValue(value.toInt());
    } else if (id == ZentavoPreferences::ShowCrashDialog) {
        const QSignalBlocker blockCheck(showCrashDialogEdit);
        showCrashDialogEdit->setChecked(value.toBool());
        restartTimeoutEdit->setEnabled(value.toBool());
    }
}

void CrashManagementWidget::onShowDialogToggled(bool on)
{
    preferences().setValue(ZentavoPreferences::ShowCrashDialog, on);
    preferences().setValue(ZentavoPreferences::UseDefaultCrashSettings, false);
    restartTimeoutEdit->setEnabled(on);
    autoSaveInfoLabel->setVisible(!on || restartTimeoutEdit->value() > 0);
}

void CrashManagementWidget::onTimeoutChanged(int seconds)
{
    preferences().setValue(ZentavoPreferences::CrashRestartTimeout, seconds);
    preferences().setValue(ZentavoPreferences::UseDefaultCrashSettings, false);
    autoSaveInfoLabel->setVisible(seconds > 0);
}

void CrashManagementWidget::selectReports()
{
    const bool any = !crashReportList->selectedItems().isEmpty();
    exportButton->setEnabled(any);
    deleteButton->setEnabled(any);
}

QStringList CrashManagementWidget::selectedPaths() const
{
    QStringList paths;
    for (const QListWidgetItem *item : crashReportList->selectedItems())
        paths << item->data(PathRole).toString();
    return paths;
}

void CrashManagementWidget::exportSelectedReports()
{
    FileDialogs::MountGuardHold guard;
    const QString folder = FileDialogs::getExistingDirectory(this, tr("Export crash reports"),
                                                             QStringLiteral("File/LastCrashReportExport"), &guard);
    if (folder.isEmpty())
        return;
    const QPointer<CrashManagementWidget> self(this);
    QStringList failed;
    {
        WorkerProgressPage page(this, tr("Export crash reports"), tr("Exporting"));
        failed = copyReports(selectedPaths(), folder, &page);
    }
    guard.reset();
    if (self)
        reportFailures(tr("Export crash reports"), tr("could not be exported to %1").arg(folder), failed);
}

QStringList CrashManagementWidget::copyReports(const QStringList &sources, const QString &folder,
                                               WorkerProgressPage *page)
{
    QStringList failed;
    for (int n = 0; n < sources.size(); ++n) {
        const QString &source = sources[n];
        const QString name = QFileInfo(source).fileName();
        const QString target = QDir(folder).filePath(name);
        if (page) {
            page->setProgress(quint64(n), quint64(sources.size()));
            page->setDetail(name);
        }
        bool copied = false;
        {
            // QFile::copy refuses an existing target and removes what it wrote when it fails.
            const ScopedWatchdogOverride longCopy(CopyWatchdogSeconds);
            copied = runWhileEventsTurn([&source, &target] { return QFile::copy(source, target); });
        }
        if (!copied)
            failed << name;
    }
    return failed;
}

void CrashManagementWidget::deleteSelectedReports()
{
    QStringList failed;
    for (const QString &path : selectedPaths()) {
        if (!QFile::remove(path))
            failed << QFileInfo(path).fileName();
    }
    refreshReports();
    reportFailures(tr("Delete crash reports"), tr("could not be deleted"), failed);
}

void CrashManagementWidget::deleteAllReports()
{
    const QMessageBox::StandardButton answer =
        MessageBoxes::current().question(this, tr("Delete All"), tr("Delete all saved crash reports?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const QString folder = reportFolder();
    // Emptied in place; links inside are removed, never followed.
    deletePath(folder, true);
    const QStringList left =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    refreshReports();
    reportFailures(tr("Delete All"), tr("could not be deleted"), left);
}

void CrashManagementWidget::reportFailures(const QString &title, const QString &what, const QStringList &failedNames)
{
    if (failedNames.isEmpty())
        return;
    QStringList shown = failedNames.mid(0, NamesShown);
    if (failedNames.size() > NamesShown)
        shown << QStringLiteral("...");
    const QString text = tr("%n file(s) %1:\n%2", nullptr, failedNames.size()).arg(what, shown.join(QLatin1Char('\n')));
    MessageBoxes::current().warning(this, title, text);
}
