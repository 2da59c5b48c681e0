#pragma once
// The panel of the output's global colour (editor 21), over property model 21 of the platform
// configuration (the live-control proxy of the system colour model), bound once when it is made.
// Its content stacks the colour section, the Veridel section and the gain section, all bound to
// that model, then the Mirel section (the seam brightness and module colour corrections and the
// Mirel mode button) and, on platforms with Spectrel support (feature 0x10000000), the Spectrel
// section (overbright and out-of-gamut highlights and the Spectrel mode button). The model's reset
// action heads the title bar. While the unit follows its stack leader, overlays cover the three
// sections and the two tool pairs, and those are disabled; the two mode buttons stay reachable.
// Main thread only.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <memory>

class ActionCheckBox;
class ColourGainPropertiesWidget;
class ColourPropertiesWidget;
class PlatformConfiguration;
class QFrame;
class QLabel;
class VeridelControlWidget;
class VortanToolButton;

class GlobalColourPropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    explicit GlobalColourPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                          QWidget *parent = nullptr);

    void setModel(AbstractPropertyModel *model) override;
    void retranslate() override;

    // The platform's feature that adds the Spectrel section.
    static constexpr quint64 SpectrelFeature = 0x10000000;

    ColourPropertiesWidget *colourSection() const { return m_colour; }
    VeridelControlWidget *veridelSection() const { return m_veridel; }
    ColourGainPropertiesWidget *gainSection() const { return m_gain; }
    bool hasSpectrelSection() const { return m_spectrelSection != nullptr; }

protected:
    void setContentEnabled(bool enabled) override;
    QList<StackingOverlayWidget *> createOverlays() override;

private:
    // Lines the label columns and the spin-box columns of the four grids up.
    Q_INVOKABLE void alignSections();

    ColourPropertiesWidget *m_colour = nullptr;
    VeridelControlWidget *m_veridel = nullptr;
    ColourGainPropertiesWidget *m_gain = nullptr;
    QFrame *m_gainSeparator = nullptr;
    QLabel *m_mirelTitle = nullptr;
    ActionCheckBox *m_seamBrightnessEdit = nullptr;
    ActionCheckBox *m_moduleColourEdit = nullptr;
    VortanToolButton *m_mirelModeButton = nullptr;
    QWidget *m_spectrelSection = nullptr;
    QLabel *m_spectrelTitle = nullptr;
    VortanToolButton *m_overbrightButton = nullptr;
    VortanToolButton *m_outOfGamutButton = nullptr;
    VortanToolButton *m_spectrelModeButton = nullptr;
};
