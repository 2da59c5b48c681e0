#pragma once
// The side-column panel of the fourteen-way colour corrector of the edited preset, over property
// model 14 (stack group 5): the red, green and blue offsets of white and black (ids 4 to 9) and
// the hue, saturation and brightness shift of twelve hue sectors from red to crimson (10 + 3k to
// 12 + 3k), each row with a swatch, a name and a reset button. Values are tenths of the shown
// unit, shown with one decimal and a plus sign from zero up. Edits go to the model one setValue
// per change; the row resets go to the preset editor handed in (none: the resets do nothing), so
// they work without the model's actions. The model's enable toggle heads the title bar, its
// "Reset To Defaults" stands beside Pin. Every value is re-read from the model. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <QPointer>

#include <array>
#include <memory>

class DragValWidget;
class PlatformConfiguration;
class PresetEditor;
class QGridLayout;
class QLabel;
class QSignalMapper;
class QToolButton;

namespace Ui {
// The form of the colour correction panel: a column-title row, the white and black rows, a second
// column-title row and the twelve sector rows.
struct ColourCorrectionPropertiesWidget
{
    // One row: swatch, name, three values, reset.
    struct Row
    {
        QLabel *blob = nullptr;
        QLabel *label = nullptr;
        std::array<DragValWidget *, 3> values{};
        QToolButton *reset = nullptr;
    };
    static constexpr int rowCount = 14;

    QGridLayout *gridLayout = nullptr;
    QLabel *redTitleLabel = nullptr;
    QLabel *greenTitleLabel = nullptr;
    QLabel *blueTitleLabel = nullptr;
    QLabel *hueLabel = nullptr;
    QLabel *saturationLabel = nullptr;
    QLabel *brightnessLabel = nullptr;
    // White, black, then the sectors red to crimson.
    std::array<Row, rowCount> rows{};

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ColourCorrectionPropertiesWidget : public StackingPropertiesWidgetContainer,
                                         private Ui::ColourCorrectionPropertiesWidget
{
    Q_OBJECT

public:
    // The editor is not owned and may be null.
    ColourCorrectionPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, PresetEditor *editor,
                                     QWidget *parent = nullptr);
    ~ColourCorrectionPropertiesWidget() override;

    // The column's factory for the panel, with the application's preset editor.
    static PropertyEditorsWidget::EditorFactory editorFactory(PresetEditor *editor);

    void retranslate() override;
    int toolBarActionProperty() const override { return 0; }
    void refreshProperties() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;

private:
    // The widget of a value id (4 to 45), else null.
    DragValWidget *valueWidget(int property) const;
    void sendValue(int property);
    void resetSector(int sector);
    void resetOffsets(int component);
    void retranslateResetTips();

    QPointer<PresetEditor> m_editor;
    QSignalMapper *m_valueMapper;
    QSignalMapper *m_sectorResetMapper;
    QSignalMapper *m_offsetResetMapper;
};
