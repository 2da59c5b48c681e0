#pragma once
// The property model of the colour curves stage: beside the stacking properties 0 to 3 of stack
// group 2, property 4 is the curve being edited (an unsigned int: 0 white, 1 red, 2 green,
// 3 blue), interface state that is never stored. Action 0 is the stage's enable switch
// ("colourCurvesToggle"), kept in line with the edited preset's curves flag; action 1 resets all
// four curves, action 2 the current one. The points themselves are edited through the colour
// curve model (ColourCurveModel.h). Main thread only.

#include "property_models/ColourStageModel.h"

class QAction;
class ToggleControlAction;

class ColourCurvesPropertyModel : public ColourStageModel<ColourCurvesModelRole>
{
    Q_OBJECT

public:
    enum Property { CurrentCurve = 4 };
    enum Action { EnableAction = 0, ResetAction = 1, ResetCurrentAction = 2 };
    static constexpr quint32 LastCurve = 3;

    explicit ColourCurvesPropertyModel(QObject *parent);
    ~ColourCurvesPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    // Id 4 takes a curve number 0 to 3, stores it, announces it and, since no command runs,
    // answers false as the stacking base does; anything else goes to the stacking base.
    bool setValue(int property, const QVariant &value) override;
    QAction *action(int number) override;
    void retranslate() override;

    // After a project has been loaded: the stacking state and the switch from the edited preset.
    void reload() override;
    void refresh() override { reload(); }
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;

    // The switch's command; whether it was pushed.
    bool setEnabled(bool enabled);
    // Every curve back to (0, 0), (1, 1); whether the command was pushed.
    bool resetToDefaults();
    // The current curve back to (0, 0), (1, 1), never merged; whether the command was pushed.
    bool resetCurrentCurve();

    quint32 currentCurve() const { return m_currentCurve; }

private:
    void updateEnabledAction(const Archive::ConstObjectPtr &preset);

    quint32 m_currentCurve = 0;
    ToggleControlAction *m_enableAction;
    QAction *m_resetAction;
    QAction *m_resetCurrentAction;
};
