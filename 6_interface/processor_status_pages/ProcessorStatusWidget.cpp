#include "processor_status_pages/ProcessorStatusWidget.h"

#include "processor_status_pages/CaskoStatusWidget.h"
#include "processor_status_pages/NerinStatusWidget.h"
#include "processor_status_pages/SelvinStatusWidget.h"
#include "widgets/dialogs/FileDialogs.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_status/ProcessorStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>

namespace {

const char statusExportKey[] = "File/LastProcessorStatusExport";

QString statusPageText(const char *text)
{
    return QCoreApplication::translate("ProcessorStatusWidget", text);
}

} // namespace

void Ui::ProcessorStatusWidget::setupUi(QWidget *page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ProcessorStatusWidget"));
    page->resize(365, 217);
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    refreshButton = new QPushButton(page);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    horizontalLayout_2->addWidget(refreshButton);
    exportButton = new QPushButton(page);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    horizontalLayout_2->addWidget(exportButton);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout_2, 0, 0);
    scrollArea = new QScrollArea(page);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(QRect(0, 0, 344, 165));
    scrollArea->setWidget(scrollAreaWidgetContents);
    gridLayout->addWidget(scrollArea, 1, 0);
    retranslateUi(page);
}

void Ui::ProcessorStatusWidget::retranslateUi(QWidget *page)
{
    page->setWindowTitle(statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "Form")));
    refreshButton->setText(statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "Refresh")));
    exportButton->setText(statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "Export")));
}

ProcessorStatusWidget::ProcessorStatusWidget(RecordSource record, QWidget *parent)
    : TranslatableWidget(parent), m_record(std::move(record))
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea->setFrameStyle(0);
    connect(exportButton, &QPushButton::clicked, this, &ProcessorStatusWidget::exportStatus);
    refreshButton->hide();
}

ProcessorStatusWidget::~ProcessorStatusWidget() = default;

QWidget *ProcessorStatusWidget::statusPage() const
{
    QWidget *shown = scrollArea->widget();
    return shown == scrollAreaWidgetContents ? nullptr : shown;
}

void ProcessorStatusWidget::setPlatform(const BlankSlateWidget::Platform &platform)
{
    if (!platform.definition)
        return;
    m_zipExport = false;
    AbstractProcessorStatusWidget *page = nullptr;
    switch (platform.definition->platformType()) {
    case PlatformType::Casko:
        if (!m_caskoPage)
            m_caskoPage = new CaskoStatusWidget;
        page = m_caskoPage;
        break;
    case PlatformType::Dunlo:
    case PlatformType::Ferro:
        if (!m_selvinPage)
            m_selvinPage = new SelvinStatusWidget;
        page = m_selvinPage;
        break;
    case PlatformType::Varro:
    case PlatformType::Orlen:
        if (!m_nerinPage)
            m_nerinPage = new NerinStatusWidget;
        page = m_nerinPage;
        m_zipExport = true;
        break;
    case PlatformType::PC:
        return;
    }
    if (!page)
        return;
    page->setModel(platform.statusModel);
    // The scroll area deletes the page it held before (another family's, or the first contents).
    if (scrollArea->widget() != page)
        scrollArea->setWidget(page);
}

void ProcessorStatusWidget::exportStatus()
{
    const ProcessorStatus *status = m_record ? m_record() : nullptr;
    if (!status) {
        showFailure(
            statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "No processor status is available yet.")));
        return;
    }
    if (!m_zipExport) {
        exportStateXml(*status);
        return;
    }
    // The listing waits for external commands: the bundle is built on a pool thread, and the
    // button stays disabled until its result comes back to this thread.
    exportButton->setEnabled(false);
    exportProcessorStatusInBackground(
        *status, this,
        [this](const QString &path) {
            exportButton->setEnabled(true);
            if (path.isNull()) {
                showFailure(statusPageText(QT_TRANSLATE_NOOP(
                    "ProcessorStatusWidget", "The processor status bundle could not be built (see the log).")));
                return;
            }
            exportZip(path, QFileInfo(path).fileName());
        },
        m_exportOptions);
}

void ProcessorStatusWidget::exportZip(const QString &path, const QString &fileName)
{
    // Held while the bundle is copied, so that a chosen USB medium stays mounted.
    FileDialogs::MountGuardHold medium;
    const QString target = FileDialogs::getSaveFileName(
        this, statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "Choose a location for the data")),
        statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "Zip files")), QStringLiteral("zip"), fileName,
        QString::fromLatin1(statusExportKey), &medium, nullptr);
    QString error;
    if (moveProcessorStatusExport(path, target, &error))
        return;
    QFile::remove(path);
    showFailure(
        statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "The processor status could not be saved to %1: %2"))
            .arg(QDir::toNativeSeparators(target), error));
}

void ProcessorStatusWidget::exportStateXml(const ProcessorStatus &status)
{
    FileDialogs::MountGuardHold medium;
    const QString name = ProcessorStatusExport::fileNamePart(status.serialNumberText()) + QStringLiteral("_state.xml");
    const QString target = FileDialogs::getSaveFileName(
        this, statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "Choose a location for the data")),
        statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "XML files")), QStringLiteral("xml"), name,
        QString::fromLatin1(statusExportKey), &medium, nullptr);
    QString error;
    if (!writeProcessorStateXml(status, target, &error)) {
        showFailure(statusPageText(
                        QT_TRANSLATE_NOOP("ProcessorStatusWidget", "The processor status could not be saved to %1: %2"))
                        .arg(QDir::toNativeSeparators(target), error));
    }
}

void ProcessorStatusWidget::showFailure(const QString &text)
{
    MessageBoxes::current().critical(this, statusPageText(QT_TRANSLATE_NOOP("ProcessorStatusWidget", "Export Failed")),
                                     text);
}
