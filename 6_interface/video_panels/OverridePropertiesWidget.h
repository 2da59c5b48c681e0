#pragma once
// The side-column panel with which the selected groups or fixtures override settings that come
// from a higher level (the global settings or their group's): colour, Veridel, gains and hidden
// markers. Each has an override check box over OverridesPropertyModel (property model 3;
// properties 1 to 4, their texts chosen by the override context, property 0) and, while the
// override is on and its box is not hidden, the section that edits the overriding values: the
// colour, Veridel and gain sections over the colour override proxy (model 4), the hidden marker
// section over model 29. The model's visible flags of 1, 2 and 4 say which overrides apply to
// the selection; the gain override always applies. The model's reset action heads the title bar.
//
// A refused check-box edit shows the model's value again. Sections that are hidden keep their
// bindings. Main thread only; the only deferred work is the queued alignment of the sections'
// label and spin-box columns after a language change.

#include "property_widgets/PropertiesWidgetContainer.h"

#include <QPointer>

#include <memory>

class ColourGainPropertiesWidget;
class ColourPropertiesWidget;
class HiddenMarkerPropertiesWidget;
class PlatformConfiguration;
class QCheckBox;
class StyledFrame;
class VeridelControlWidget;

class OverridePropertiesWidget : public PropertiesWidgetContainer
{
    Q_OBJECT

public:
    explicit OverridePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                      QWidget *parent = nullptr);
    ~OverridePropertiesWidget() override;

    void setModel(AbstractPropertyModel *model) override;
    void retranslate() override;
    void refreshProperties() override;

    // The label column over all seven grids of the sections, the spin-box column over all but
    // the hidden marker section's.
    Q_INVOKABLE void alignSections();

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;

private:
    struct Override
    {
        QCheckBox *box = nullptr;
        QWidget *section = nullptr;
        // The separator that follows the box's visible flag; null for the gain override.
        StyledFrame *separator = nullptr;
    };
    // The override of properties 1 to 4; null for another.
    const Override *overrideOf(int property) const;
    void onBoxEdited(int property, int state);
    void setTexts(const QVariant &context);

    ColourPropertiesWidget *m_colour;
    VeridelControlWidget *m_veridel;
    ColourGainPropertiesWidget *m_gains;
    HiddenMarkerPropertiesWidget *m_hiddenMarkers;
    Override m_overrides[4];
    QPointer<QAction> m_resetAction;
};
