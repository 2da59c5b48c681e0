/*
 * Holds what the colour models share: the achievable luminances, the preview panels, the Calvio
 * support and the checked way from a property edit to the preset editor. reload reads the archive
 * objects, has the derived class refresh from the editor and then connects to the editor and the
 * tracker; detach cuts both again. Changes arriving later go through the same setters as reload,
 * which emit only when a value differs. setColourValue sends the two preview settings to an
 * archive object and the rest through tables of editor setters, with the override form chosen by
 * the caller.
 */
#include "property_models/ColourPropertyModel.h"

#include "property_models/PropertyValues.h"

#include "appengine/tools/PresetEditor.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace {

void registerColourTypes()
{
    // The static local runs the registration once, however many colour models are built.
    static const bool registered = [] {
        qRegisterMetaType<BatchHashToRgbfParamsMap>("BatchHashToRgbfParamsMap");
        // This name is registered for the optional, not for the bare struct, since the optional is
        // what value() puts into its variant.
        qRegisterMetaType<std::optional<Calvio::ScopeSupportData>>("Calvio::ScopeSupportData");
        qRegisterMetaType<Veridel::Gains>("Veridel::Gains");
        return true;
    }();
    Q_UNUSED(registered);
}

// The percentages of the spectral settings; the boost is any factor from 0.
bool readPercent(const QVariant &value, double &number)
{
    // Both ends are allowed, and a NaN is refused because it fails the comparisons. A refused 150
    // may already stand in number, so callers use it only after a true result.
    return PropertyValues::readDouble(value, number) && number >= 0.0 && number <= 100.0;
}

bool readFactor(const QVariant &value, double &number)
{
    return PropertyValues::readDouble(value, number) && number >= 0.0;
}

bool read16(const QVariant &value, quint32 highest, quint16 &result)
{
    // The value is read with 32 bits and checked against highest before it is narrowed, so 70000
    // is refused and not cut to 4464. This holds only while highest is at most 0xFFFF.
    quint32 number = 0;
    if (!PropertyValues::readNumber(value, 0, highest, number))
        return false;
    result = quint16(number);
    return true;
}

// Hands the value, read as the setter takes it, to the setter of the property in the table:
// whether it was handed on; none when the table has no setter for the property.
template<class Value, class Read>
std::optional<bool> handTo(PresetEditor &editor, const std::map<int, void (PresetEditor::*)(Value, bool)> &setters,
                           int property, const QVariant &value, bool override, Read read)
{
    // An empty result tells the caller to try the next table, while false means that the property
    // was found but its value refused.
    const auto found = setters.find(property);
    if (found == setters.end())
        return std::nullopt;
    Value number{};
    if (!read(value, number))
        return false;
    (editor.*found->second)(number, override);
    return true;
}

} // namespace

ColourPropertyModel::ColourPropertyModel(PresetEditor *presetEditor, Calvio::SupportTracker *supportTracker,
                                         StackGroup group, QObject *parent)
    : ColourModelRole(group, parent),
      m_presetEditor(presetEditor),
      m_supportTracker(supportTracker),
      m_resetAction(new QAction(this))
{
    // Registered before a value of these types can leave the model in a variant or a signal.
    registerColourTypes();
    m_resetAction->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    // The virtual reset is called at the time of the click, so the derived class's version runs.
    connect(m_resetAction, &QAction::triggered, this, [this] { resetToDefaults(); });
    retranslate();
}

ColourPropertyModel::~ColourPropertyModel() = default;

QVariant ColourPropertyModel::value(int property) const
{
    switch (property) {
    case MaxAchievableLuminance:
        return m_maxLuminance;
    case CommonAchievableLuminance:
        return m_commonLuminance;
    case SpectralPreviewTypes:
        return QVariant::fromValue(m_previewTypes);
    // Missing support is a valid variant around an empty optional, so a reader has to look inside
    // it and not at isValid.
    case CalvioSupport:
        return QVariant::fromValue(m_calvioSupport);
    default:
        return StackingPropertyModel::value(property);
    }
}

QVariant ColourPropertyModel::description(int property, int form) const
{
    if (form != 0)
        return QVariant();
    if (property == MaxAchievableLuminance)
        return tr("Maximum achievable luminance for any fixture: %1Nits").arg(m_maxLuminance);
    if (property == CommonAchievableLuminance)
        return tr("Common achievable luminance for all fixtures: %1Nits").arg(m_commonLuminance);
    return QVariant();
}

AbstractPropertyModel::Flags ColourPropertyModel::flags(int property) const
{
    if (property == CalvioSupport)
        return Flags(Enabled | Visible | Alternate);
    // LowEndBoost is enabled but not visible; setColourValue still accepts it.
    if (property == LowEndBoost)
        return Flags(Enabled);
    return Flags(Enabled | Visible);
}

QAction *ColourPropertyModel::action(int number)
{
    return number == 0 ? m_resetAction : nullptr;
}

void ColourPropertyModel::retranslate()
{
    m_resetAction->setText(tr("Reset To Defaults"));
}

quint32 ColourPropertyModel::maxBrightness(quint32 maxLuminance, bool overdrive, bool limitEnabled,
                                           std::optional<quint32> limit)
{
    // Doubled in 64 bits so that it cannot wrap: 3000000000 becomes 6000000000 and is capped at
    // 4294967295 at the end. The limit is applied after the doubling and can only lower the
    // result: with 1000 and overdrive, a limit of 1500 gives 1500 and one of 2500 gives 2000.
    quint64 result = overdrive ? quint64(maxLuminance) * 2 : quint64(maxLuminance);
    if (limitEnabled && limit)
        result = std::min<quint64>(result, *limit);
    return quint32(std::min<quint64>(result, std::numeric_limits<quint32>::max()));
}

std::optional<Calvio::ScopeSupportData>
ColourPropertyModel::supportData(const std::optional<Calvio::ScopeSupport> &support)
{
    if (!support)
        return std::nullopt;
    return Calvio::ScopeSupportData{qint32(support->level), support->unsupported};
}

void ColourPropertyModel::reload()
{
    // The state is read in full before the connections are made, so a change signal does not meet
    // a half-filled model.
    StackingPropertyModel::reload();
    const Archive::ConstObjectPtr colorimetry = Archive::getObject(outputColorimetryStateRef);
    setOutputColorimetryState(colorimetry.as<OutputColorimetryState>());
    Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID);
    // Panels are added to the map as it stands; detach is where it is emptied.
    while (panels.next())
        storePreviewPanel(panels.object(), panels.id());
    emitValueChanged(SpectralPreviewTypes);
    refreshFromEditor();
    // Cutting the old connections first keeps a repeated reload from leaving two, which would run
    // each refresh twice. On the first call the handles are empty and this does nothing.
    disconnect(m_editorConnection);
    disconnect(m_trackerConnection);
    if (m_presetEditor)
        m_editorConnection =
            connect(m_presetEditor, &PresetEditor::changed, this, &ColourPropertyModel::onEditorChanged);
    if (m_supportTracker)
        m_trackerConnection =
            connect(m_supportTracker, &Calvio::SupportTracker::supportChanged, this,
                    [this](const Calvio::SupportTracker::ScopeIds &ids) { calvioSupportChanged(ids); });
}

void ColourPropertyModel::detach()
{
    // No signal is sent for the emptied map, and the luminances and Calvio support keep their last
    // values until something sets them again.
    disconnect(m_editorConnection);
    disconnect(m_trackerConnection);
    m_editorConnection = {};
    m_trackerConnection = {};
    m_previewTypes.clear();
}

void ColourPropertyModel::onEditorChanged(quint32 flags)
{
    // The editor's signal carries a set of bits; changes without the colour bit cost no refresh.
    if (flags & PresetEditor::ColourChanged)
        refreshFromEditor();
}

// A project without the object (or a change that removed it) keeps the values last read.
void ColourPropertyModel::setOutputColorimetryState(const OutputColorimetryState *state)
{
    if (!state)
        return;
    // The lowest luminance is the one that all fixtures can reach: with fixtures at 800 and 1200,
    // the common value is 800 and the maximum 1200.
    const quint32 lowest = state->lowestFixtureLuminance();
    const quint32 highest = state->highestFixtureLuminance();
    // Brightness is announced along with it, since a model may show the common luminance where
    // none is set. The member is stored before the signals, so listeners read the new number.
    if (lowest != m_commonLuminance) {
        m_commonLuminance = lowest;
        emitValueChanged(CommonAchievableLuminance);
        emitValueChanged(Brightness);
    }
    if (highest != m_maxLuminance) {
        m_maxLuminance = highest;
        emitValueChanged(MaxAchievableLuminance);
        emitValueChanged(MaxBrightness);
        emitValueChanged(Brightness);
    }
}

void ColourPropertyModel::outputColorimetryStateChanged(const Archive::ObjectChangeSignal &change)
{
    setOutputColorimetryState(change.newObject.as<OutputColorimetryState>());
}

void ColourPropertyModel::storePreviewPanel(const Archive::ConstObjectPtr &object, Archive::ObjectId objectId)
{
    const auto *info = object.as<SpectralPreviewPanelInfo>();
    // The hash is cast to int for the key, and the removal in spectralPreviewPanelsChanged has to
    // cast it the same way to find the entry.
    if (info)
        m_previewTypes.insert(int(info->batchHash), {object, SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, objectId});
}

void ColourPropertyModel::spectralPreviewPanelsChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes || change.changes->empty())
        return;
    bool changed = false;
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        // A removed panel has no new object, so its hash can only be taken from the old one.
        const auto *before = entry.oldObject.as<SpectralPreviewPanelInfo>();
        if (entry.newObject) {
            storePreviewPanel(entry.newObject, entry.objectId);
            changed = true;
        } else if (before) {
            m_previewTypes.remove(int(before->batchHash));
            changed = true;
        }
    }
    // One signal covers the whole batch of changes, sent after the map is complete.
    if (changed)
        emitValueChanged(SpectralPreviewTypes);
}

void ColourPropertyModel::setCalvioSupport(const std::optional<Calvio::ScopeSupportData> &data)
{
    // Derived models may hand in their result after every refresh; an equal one ends here without
    // a signal.
    if (data == m_calvioSupport)
        return;
    m_calvioSupport = data;
    emitValueChanged(CalvioSupport);
}

bool ColourPropertyModel::writePreviewSetting(int property, quint32 number)
{
    return Archive::runEditTransaction([&] {
        auto *params = Archive::editObject(spectralPreviewUiParamsRef).as<SpectralPreviewUiParams>();
        if (!params)
            return false;
        // Any property other than the temperature is written as the batch hash, so callers must
        // pass only the two preview ids.
        if (property == SpectralPreviewTemperature)
            params->temperature = qint32(number);
        else
            params->selectedBatchHash = number;
        return true;
    });
}

bool ColourPropertyModel::setColourValue(int property, const QVariant &value, bool override)
{
    quint32 number = 0;
    // The preview settings are handled before the editor is looked at, so they can be written
    // without one; override has no effect on them.
    if (property == SpectralPreviewTemperature) {
        // The bound is the largest signed value because the field is a qint32, which keeps the
        // later cast from turning negative.
        return PropertyValues::readNumber(value, 0, std::numeric_limits<qint32>::max(), number) &&
            writePreviewSetting(property, number);
    }
    if (property == SpectralPreviewType) {
        return PropertyValues::readNumber(value, 0, std::numeric_limits<quint32>::max(), number) &&
            writePreviewSetting(property, number);
    }
    PresetEditor *editor = m_presetEditor;
    if (!editor)
        return false;
    using Editor = PresetEditor;
    // The setters of the bools, the percentages and the 16-bit values, by id.
    static const std::map<int, void (Editor::*)(bool, bool)> bools = {
        {OverdriveEnabled, &Editor::setOverdriveEnabled},
        {BrightnessLimitEnabled, &Editor::setBrightnessLimitEnabled},
        {VeridelEnabled, &Editor::setVeridelEnabled},
        {SpectralBalanceEnabled, &Editor::setSpectralBalanceEnabled},
        {UmbrelEnabled, &Editor::setUmbrelEnabled},
        {ExtendedBitDepthEnabled, &Editor::setExtendedBitDepthEnabled},
        {CalvioEnabled, &Editor::setCalvioEnabled},
    };
    // The table a property stands in decides how its value is read, so a new one belongs in the
    // table of its setter's argument type. An id in two tables would reach only the one tried
    // first.
    static const std::map<int, void (Editor::*)(double, bool)> doubles = {
        {SpectralPreference, &Editor::setSpectralPreference},
        {SpectralBoost, &Editor::setSpectralBoost},
        {RedSpectralBalance, &Editor::setRedSpectralBalance},
        {GreenSpectralBalance, &Editor::setGreenSpectralBalance},
        {BlueSpectralBalance, &Editor::setBlueSpectralBalance},
    };
    static const std::map<int, void (Editor::*)(quint16, bool)> words = {
        {Brightness, &Editor::setLuminance},
        {BrightnessLimitValue, &Editor::setBrightnessLimit},
        {IntensityGain, &Editor::setIntensityGain},
        {RedGain, &Editor::setRedGain},
        {GreenGain, &Editor::setGreenGain},
        {BlueGain, &Editor::setBlueGain},
        {ColourTemperature, &Editor::setColourTemperature},
        {Gamma, &Editor::setGamma},
        {LowEndBoost, &Editor::setLowEndBoost},
    };
    // The first table that knows the property settles the result, even with false; a value refused
    // as a bool is not tried as a number.
    if (const auto result = handTo(*editor, bools, property, value, override, PropertyValues::readBool))
        return *result;
    // Only the boost goes without an upper end: 150 is accepted for it and refused for the
    // preference and the three balances.
    const auto readReal = [property](const QVariant &given, double &number) {
        return property == SpectralBoost ? readFactor(given, number) : readPercent(given, number);
    };
    if (const auto result = handTo(*editor, doubles, property, value, override, readReal))
        return *result;
    // LowEndBoost has its own highest value; the other words may use the full 16 bits, up to
    // 65535.
    const auto readWord = [property](const QVariant &given, quint16 &number) {
        return read16(given, property == LowEndBoost ? MaxLowEndBoost : 0xFFFF, number);
    };
    if (const auto result = handTo(*editor, words, property, value, override, readWord))
        return *result;
    // Reached by ids that stand in no table, such as MaxBrightness, which can be read but not set.
    return false;
}
