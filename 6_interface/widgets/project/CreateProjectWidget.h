#pragma once
// The page of the start screen on which a new project is set up: its name, the canvas capacity
// (a preset or a custom one), low latency, HDR, the seam and module correction switches, the
// cable-redundancy loops and the failover default. Which sections it offers follows the platform
// definition. Create checks the input, asks before an existing file is replaced, hands the data to
// the delegate (which creates and opens the project), resets the form and emits accepted();
// Cancel resets it and emits rejected(). The form never touches project files itself. Main thread.

#include "widgets/base/TranslatableWidget.h"

#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/NewProjectData.h"

#include <QLocale>
#include <QWidget>

#include <memory>

class CableRedundancyEditWidget;
class CanvasCapacityWidget;
class PlatformDefinition;
class ProjectManagementDelegate;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedControl;

namespace ItemModels {
class CanvasCapacityModel;
}

namespace Ui {
// The generated form of the new-project page.
struct CreateProjectWidget
{
    QGridLayout *gridLayout_5 = nullptr;
    QWidget *platformContainer = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *platformSectionLabel = nullptr;
    QLabel *platformLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QComboBox *platformEdit = nullptr;
    QFrame *platformLine = nullptr;
    QWidget *nameContainer = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QLabel *nameSectionLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLabel *locationLabel = nullptr;
    QHBoxLayout *locationLayout = nullptr;
    QLineEdit *directoryEdit = nullptr;
    QPushButton *browseButton = nullptr;
    QWidget *canvasContainer = nullptr;
    QGridLayout *gridLayout_11 = nullptr;
    QFrame *canvasLine = nullptr;
    QLabel *canvasSectionLabel = nullptr;
    QHBoxLayout *horizontalLayout_10 = nullptr;
    QComboBox *canvasSizeEdit = nullptr;
    ::CanvasCapacityWidget *canvasCapacityWidget = nullptr;
    QLabel *canvasSizeWarningLabel = nullptr;
    QCheckBox *lowLatencyEdit = nullptr;
    QCheckBox *enableHdrEdit = nullptr;
    QWidget *colourCorrectionContainer = nullptr;
    QGridLayout *gridLayout_7 = nullptr;
    QFrame *colourCorrectionLine = nullptr;
    QLabel *colourCorrectionSectionLabel = nullptr;
    QCheckBox *enableSeamCorrectionBox = nullptr;
    QCheckBox *enableModuleCorrectionBox = nullptr;
    QWidget *redundancyContainer = nullptr;
    QGridLayout *redundancyLayout = nullptr;
    QFrame *redundancyLine = nullptr;
    QLabel *redundancySectionLabel = nullptr;
    QWidget *cableRedundancyContainer = nullptr;
    QWidget *failoverContainer = nullptr;
    QGridLayout *failoverLayout = nullptr;
    QLabel *failoverLabel = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    SegmentedControl *failoverEdit = nullptr;
    QFrame *line = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *createButton = nullptr;
    QPushButton *cancelButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class CreateProjectWidget : public TranslatableWidget<QWidget, Ui::CreateProjectWidget>
{
    Q_OBJECT

public:
    // The delegate is not owned and must outlive the form.
    explicit CreateProjectWidget(ProjectManagementDelegate *delegate, QWidget *parent = nullptr);
    ~CreateProjectWidget() override;

    // The definition of the processor and the variant flag of its configuration (false on the
    // unit). A set flag shows the platform and location rows. A null definition only sets the flag.
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    // Clears the name (unless keepName), the capacity, the loops and the failover state; the
    // seam, module and HDR flags stay.
    void reset(bool keepName);

    // The file the form would create now: the typed or default name, cleaned and with the project
    // extension, in the project library folder. Empty when there is no name or no library.
    QString projectPath() const;
    const NewProjectData &projectData() const { return m_newProjectData; }
    const QString &defaultName() const { return m_defaultName; }

    void retranslate() override;

signals:
    void accepted();
    void rejected();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class InputProblem { None, NoName, CanvasTooLarge, CanvasTooTall };

    void setPlatformDefinition(const PlatformDefinition *definition);
    void sizeChosen(int index);
    void setCapacity(const CanvasCapacity &capacity);
    void updateLowLatencyEdit();
    InputProblem checkInput() const;
    bool validate();
    void accept();
    void reject();
    void setFailoverTexts(bool disambiguated);

    ProjectManagementDelegate *m_delegate;
    std::shared_ptr<const PlatformDefinition> m_definition;
    bool m_variant = false;
    QString m_defaultName;
    bool m_nameEdited = false;
    CanvasCapacity m_defaultCapacity;
    std::unique_ptr<ItemModels::CanvasCapacityModel> m_capacityModel;
    CableRedundancyEditWidget *m_cableRedundancyEdit;
    NewProjectData m_newProjectData;
    bool m_platformRowsShown = false;
    QLocale m_locale;
};
