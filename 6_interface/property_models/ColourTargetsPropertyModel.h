#pragma once
// The common base of the input and output colour-space target property models: what the targets
// of the selected video inputs (or panel types) in the current preset have in common, as the
// numbered properties 4 to 17 (gamut kind, mode and x, y of each primary, white-point mode, white
// x, y and colour temperature) and a subclass's property 18, with their flags, the reset action
// (action 0) and the order in which a changed summary is announced. A field on which the selected
// objects disagree, or that none of them has, reads invalid. Properties 0 to 3 are the stacking
// base's.
//
// An edit applies to every selected object through one undoable command that the subclass builds
// (commandFor); a value of the wrong type or outside its range (a non-finite coordinate, a
// temperature above 65535 K, a fraction above 255, an unknown mode) is refused with no command.
// Main thread only.

#include "appengine/selection/SelectionSummary.h"
#include "property_models/StackingPropertyModel.h"

#include "zentavo_objects/SpectrelTargets.h"

#include <QMetaType>

#include <array>
#include <memory>

class ArchiveCommand;
class IdChangeSet;
class QAction;

// One summary per field of the selected targets; all None at construction. Doubles compare
// exactly.
struct ColourTargetsSummary
{
    SelectionSummary<Spectrel::RgbTargets> gamut;
    // Red, green and blue.
    std::array<SelectionSummary<Spectrel::RgbTargets>, 3> primaryMode;
    std::array<SelectionSummary<double>, 3> primaryX;
    std::array<SelectionSummary<double>, 3> primaryY;
    SelectionSummary<Spectrel::WhiteTargets> whiteMode;
    SelectionSummary<double> whiteX;
    SelectionSummary<double> whiteY;
    SelectionSummary<quint16> temperature;

    // Every field of a target.
    void merge(const Spectrel::Targets &targets);
};

class ColourTargetsPropertyModel : public StackingPropertyModel
{
    Q_OBJECT

public:
    enum Property {
        TargetsType = 4,
        RedTargetType = 5,
        RedTargetX = 6,
        RedTargetY = 7,
        GreenTargetType = 8,
        GreenTargetX = 9,
        GreenTargetY = 10,
        BlueTargetType = 11,
        BlueTargetX = 12,
        BlueTargetY = 13,
        WhiteTargetType = 14,
        WhiteTargetX = 15,
        WhiteTargetY = 16,
        WhiteTemperature = 17,
        // The input model's InfoFrame override, the output model's luma-only fraction.
        ExtraProperty = 18,
    };

    // A value of setValue read for its property; only the member of the property's type is set.
    struct Edit
    {
        int property = 0;
        Spectrel::RgbTargets rgb = Spectrel::RgbTargets::Custom;
        Spectrel::WhiteTargets white = Spectrel::WhiteTargets::Custom;
        double coordinate = 0.0;
        quint16 temperature = 0;
        bool flag = false;
        quint8 fraction = 0;
    };

    ColourTargetsPropertyModel(StackGroup group, QObject *parent);
    // A model of no group, for stand-ins of the roles.
    explicit ColourTargetsPropertyModel(QObject *parent);
    ~ColourTargetsPropertyModel() override;

    // Registers "Spectrel::RgbTargets" and "Spectrel::WhiteTargets", once.
    static void registerTypes();

    QVariant value(int property) const override;
    // Ids 4 to 18: the subclass's command for the value, run through the executor; its answer.
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int property) override;
    void retranslate() override;

    // The stacking state and the reset action; a subclass re-reads its own objects after it.
    void reload() override;
    void refresh() override { reload(); }
    // The subclass's selection step, then the reset action.
    void handleSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    // The stacking base's, then the reset action.
    void onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void onStackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override;

    // Whether any object is selected; none in the base.
    virtual bool hasTargets() const { return false; }
    const ColourTargetsSummary &targets() const { return m_targets; }
    // Runs the reset command of the selected objects; the reset action's slot.
    virtual void resetToDefaults() { }

    // Reads a value for a property 4 to 18; false for another id or a value that does not fit.
    bool readEdit(int property, const QVariant &value, Edit &edit) const;

protected:
    virtual void onSelectionChanged(const IdChangeSet &, const IdChangeSet &) { }
    // Reads the value of property 18 into the edit; refused in the base.
    virtual bool readExtra(const QVariant &, Edit &) const { return false; }
    // The command of an edit, null when the property is not editable (every one in the base).
    virtual std::unique_ptr<ArchiveCommand> commandFor(const Edit &edit) const;

    // Enables the reset action while there are targets and the leader does not drive the group.
    void updateResetAction();
    // Stores a new summary and announces the fields that changed.
    void setTargets(const ColourTargetsSummary &summary);

    QAction *resetAction() const { return m_resetAction; }

private:
    QAction *m_resetAction;
    ColourTargetsSummary m_targets;
};
