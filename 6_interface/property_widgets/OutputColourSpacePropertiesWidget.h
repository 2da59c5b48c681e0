#pragma once
// The "Panel Output Colour Space" panel over property model 27 of the platform configuration: the
// list of fixture types of class 0 (its selection is the application's template selection), its
// height set with the handle below it and kept under "Geometry/SpectrelTypesSplitter", and below
// it the targets of the selected types and how far the correction is limited to luminance
// (property 18, 0 full colour to 100 luminance only, in whole percents). Only the part below the
// list follows stacking; a click on a disabled chart target flashes the stacking toggle.
//
// Showing the panel with nothing selected selects the first type, so the targets shown belong to
// a type; a selection the user made is kept. Each configuration replaces the previous one's
// bindings, its chart connection and its reset action. Main thread only.

#include "property_widgets/ColourSpacePropertiesWidget.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

class PlatformConfiguration;
class QLabel;
class QListView;
class QSpinBox;
class SliderSpinBoxHelper;
class SpectrelTargetsWidget;
class VortanSlider;
class VortanSplitter;

namespace ItemModels {
class FixtureTemplateProxyModel;
} // namespace ItemModels

class OutputColourSpacePropertiesWidget : public ColourSpacePropertiesWidget
{
    Q_OBJECT

public:
    static const QString SplitterSettingsKey;

    explicit OutputColourSpacePropertiesWidget(QWidget *parent = nullptr);
    ~OutputColourSpacePropertiesWidget() override;

    // Null: the list loses its source model and every other binding stays.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    QWidget *stackableWidget() const override { return m_lowerPart; }
    void refreshProperties() override;
    void retranslate() override;

    QListView *typeList() const { return m_typeList; }
    ItemModels::FixtureTemplateProxyModel *typeProxy() const { return m_proxy; }
    SpectrelTargetsWidget *targetsWidget() const { return m_targets; }
    VortanSplitter *splitter() const { return m_splitter; }
    VortanSlider *fractionSlider() const { return m_fractionSlider; }
    QSpinBox *fractionSpinBox() const { return m_fractionSpinBox; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void showEvent(QShowEvent *event) override;

private:
    void restoreListHeight();

    ItemModels::FixtureTemplateProxyModel *m_proxy;
    QListView *m_typeList;
    VortanSplitter *m_splitter;
    QWidget *m_lowerPart;
    SpectrelTargetsWidget *m_targets;
    QLabel *m_fullColourLabel;
    QLabel *m_luminanceLabel;
    VortanSlider *m_fractionSlider;
    QSpinBox *m_fractionSpinBox;
    SliderSpinBoxHelper *m_fractionHelper;
    QMetaObject::Connection m_chartConnection;
    QPointer<QAction> m_resetAction;
};
