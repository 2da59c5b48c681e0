#pragma once
// The processor status page of the settings screen: the hardware status page of the platform's
// family in a scroll area (Casko for model 0, Selvin for Dunlo and Ferro, Nerin for Varro and
// Orlen), bound to the platform's processor status model, and an Export button.
//
// Export saves the status for service: on the Nerin platforms the engine's zip bundle, built on a
// pool thread while the button stays disabled and then moved where the user chooses; on the
// others the processor state XML, "<serial>_state.xml" by default (the serial cleaned to letters,
// digits, "-" and "_"). Both remember the last folder under "File/LastProcessorStatusExport". A
// bundle that could not be built, a destination that cannot be written or no status record yet
// show a critical box with the path and the reason, and leave no file behind. Main thread only.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/blank_slate/BlankSlateWidget.h"

#include "engine_record/ProcessorStatusExport.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CaskoStatusWidget;
class NerinStatusWidget;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class SelvinStatusWidget;
struct ProcessorStatus;

namespace Ui {
struct ProcessorStatusWidget
{
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *refreshButton = nullptr;
    QPushButton *exportButton = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);
};
} // namespace Ui

class ProcessorStatusWidget : public TranslatableWidget<QWidget, Ui::ProcessorStatusWidget>
{
    Q_OBJECT

public:
    // Where the engine's processor status record is now (null: none yet).
    using RecordSource = std::function<const ProcessorStatus *()>;

    explicit ProcessorStatusWidget(RecordSource record = {}, QWidget *parent = nullptr);
    ~ProcessorStatusWidget() override;

    // Installs and binds the status page of the platform's family; a platform without a
    // definition, or of another model, changes nothing (the zip export is off for the latter).
    void setPlatform(const BlankSlateWidget::Platform &platform);
    // Where and how the bundle is built (the temporary folder and the driver's listing by default).
    void setExportOptions(ProcessorStatusExport::Options options) { m_exportOptions = std::move(options); }

    bool exportsZip() const { return m_zipExport; }
    // The page shown now, null before the first platform.
    QWidget *statusPage() const;

public slots:
    void exportStatus();

protected:
    // Asks for the bundle's destination and moves it there.
    void exportZip(const QString &path, const QString &fileName);

private:
    void exportStateXml(const ProcessorStatus &status);
    void showFailure(const QString &text);

    RecordSource m_record;
    ProcessorStatusExport::Options m_exportOptions;
    QPointer<CaskoStatusWidget> m_caskoPage;
    QPointer<NerinStatusWidget> m_nerinPage;
    QPointer<SelvinStatusWidget> m_selvinPage;
    bool m_zipExport = false;
};
