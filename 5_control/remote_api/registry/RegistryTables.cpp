/*
 * Holds the lookup data that ties remote-control path text, numeric ids and handler functions
 * together, and converts collection keys between path text and QVariant. Group ids join two of the
 * tables: a path prefix gives an id in one, and the id gives the get and set functions in the
 * other. The collection table reuses the key converters at the end, so a change to a converter
 * affects each collection that names it. The enumeration and descriptor tables are filled by code
 * when first asked for, the others from literal rows.
 */
#include "remote_api/registry/RegistryTables.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/registry/EndPointRows.h"
#include "remote_api/registry/Enumerations.h"

#include <limits>

namespace RemoteApi {

const GroupPathTable &groupPaths()
{
    // Rows are sorted by prefix, so the ids are out of order: hidden-markers (13) stands before
    // quent (11). Each id must be the one groupHandlers() uses for that prefix;
    // "input/ports/dvi/…" gives 4, which leads there to getDviPort.
    static const GroupPathTable paths = {
        {"devices/items/{serial}", 17},
        {"devices/statistics", 18},
        {"groups/items/{number}", 0},
        {"input/active", 1},
        {"input/ports/dvi/{dvi-port-number}", 4},
        {"input/ports/hdmi/{hdmi-port-number}", 2},
        {"input/ports/sdi/{sdi-port-number}", 3},
        {"output/global-colour", 5},
        {"output/network/cable-redundancy/loops/{loop-number}", 6},
        {"output/network/failover/settings", 7},
        {"output/network/failover/state", 8},
        {"output/network/frame-remapping/frames/{frame}", 9},
        {"output/network/genlock", 10},
        {"output/network/hidden-markers", 13},
        {"output/network/quent", 11},
        {"output/network/startracker", 12},
        {"output/spectrel/{panel-type}", 14},
        {"override/test-pattern/frame-store/frames/{frame-user-number}", 15},
        {"presets/active", 20},
        {"presets/items/{number}", 19},
        {"processing", 16},
        {"system/fan", 22},
        {"system/temperature", 21},
    };
    return paths;
}

namespace {

// Adapts a plain list function to the handler's form by reducing its TransactionResult to
// effectiveCode(). The lambda copies the function pointer, so it stays valid after this call
// returns.
CollectionHandler collection(TransactionResult (*list)(QList<QVariant> &), QVariant (*textToKey)(const QString &),
                             QString (*keyToText)(const QVariant &))
{
    return CollectionHandler{[list](QList<QVariant> &keys) { return list(keys).effectiveCode(); }, textToKey,
                             keyToText};
}

// The three port collections share listPortNumbers() and differ only in the captured kind. That
// kind is not the group id: hdmi is kind 6 here but group 2.
CollectionHandler portCollection(quint32 kind)
{
    return CollectionHandler{[kind](QList<QVariant> &keys) { return listPortNumbers(kind, keys).effectiveCode(); },
                             numberKeyFromText, numberKeyToText};
}

} // namespace

const CollectionTable &collections()
{
    // Each path is a group prefix without its final parameter, so "presets/items" belongs to
    // "presets/items/{number}". Presets alone read keys with presetKeyFromText but write them with
    // numberKeyToText.
    static const CollectionTable table = {
        {QStringLiteral("devices/items"), collection(listDeviceKeys, deviceKeyFromText, deviceKeyToText)},
        {QStringLiteral("groups/items"), collection(listGroupKeys, numberKeyFromText, numberKeyToText)},
        {QStringLiteral("input/ports/dvi"), portCollection(1)},
        {QStringLiteral("input/ports/hdmi"), portCollection(6)},
        {QStringLiteral("input/ports/sdi"), portCollection(2)},
        {QStringLiteral("output/network/cable-redundancy/loops"),
         collection(listCableLoopKeys, numberKeyFromText, numberKeyToText)},
        {QStringLiteral("output/network/frame-remapping/frames"),
         collection(listRemappingFrameKeys, numberKeyFromText, numberKeyToText)},
        {QStringLiteral("output/spectrel"), collection(listPanelTypeKeys, panelTypeKeyFromText, panelTypeKeyToText)},
        {QStringLiteral("override/test-pattern/frame-store/frames"),
         collection(listFrameStoreFrameKeys, numberKeyFromText, numberKeyToText)},
        {QStringLiteral("presets/items"), collection(listPresetKeys, presetKeyFromText, numberKeyToText)},
    };
    return table;
}

const EnumTypeTable &enumTypes()
{
    static const EnumTypeTable table = [] {
        EnumTypeTable built;
        // The names function runs later, after the loop has ended, so it must capture kind by
        // value.
        for (EnumKind kind = 0; kind < EnumKindCount; ++kind)
            built.emplace(kind, EnumTypeDescriptor{kind, enumTypeName(kind), [kind] { return enumNames(kind); }});
        return built;
    }();
    return table;
}

const EndPointDescriptorTable &endPointDescriptors()
{
    // The map is filled inside a lambda and becomes const when returned. A thread that arrives
    // during the first call waits until it is complete.
    static const EndPointDescriptorTable table = [] {
        EndPointDescriptorTable built;
        addDevicePresetEndPoints(built);
        addInputEndPoints(built);
        addOutputColourEndPoints(built);
        addOutputNetworkEndPoints(built);
        addCameraEndPoints(built);
        addOverrideEndPoints(built);
        addProcessingEndPoints(built);
        addSystemEndPoints(built);
        return built;
    }();
    return table;
}

const GroupHandlerTable &groupHandlers()
{
    // Each id is written twice, as the map key and inside the handler, and the two must agree. An
    // empty {} leaves the group without a setter.
    static const GroupHandlerTable table = {
        {0, {0, getGroup, setGroup}},
        {1, {1, getInputSettings, setInputSettings}},
        {2, {2, getHdmiPort, setHdmiPort}},
        {3, {3, getSdiPort, setSdiPort}},
        {4, {4, getDviPort, setDviPort}},
        {5, {5, getGlobalColourSettings, setGlobalColourSettings}},
        {6, {6, getCableRedundancyLoop, {}}},
        {7, {7, getFailoverSettings, setFailoverSettings}},
        {8, {8, getFailoverRuntimeState, {}}},
        {9, {9, getRemappingFrame, setRemappingFrame}},
        {10, {10, getGenlockSettings, setGenlockSettings}},
        {11, {11, getQuentSettings, setQuentSettings}},
        {12, {12, getStarTrackerSettings, setStarTrackerSettings}},
        {13, {13, getHiddenMarkersSettings, setHiddenMarkersSettings}},
        {14, {14, getPanelTypeSpectrelSettings, setPanelTypeSpectrelSettings}},
        {15, {15, getFrameStoreFrame, setFrameStoreFrame}},
        {16, {16, getProcessingSettings, setProcessingSettings}},
        {17, {17, getDevice, {}}},
        {18, {18, getDeviceStats, {}}},
        {19, {19, getPreset, setPreset}},
        {20, {20, getActivePreset, setActivePreset}},
        {21, {21, getTemperature, {}}},
        {22, {22, getFan, {}}},
    };
    return table;
}

QVariant numberKeyFromText(const QString &text)
{
    // Ten is the length of 4294967295. The limit also keeps the sum below from overflowing, and it
    // counts leading zeros: "007" gives 7, but eleven digits are refused whatever their value.
    if (text.isEmpty() || text.size() > 10)
        return QVariant();
    quint64 number = 0;
    for (const QChar c : text) {
        // Comparing with '0' and '9' refuses signs, spaces and the digits of other scripts, which
        // QChar::isDigit() would accept.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QVariant();
        number = number * 10 + quint64(c.unicode() - '0');
    }
    // Ten digits can still be too large: 4294967296 is refused here, while 4294967295 passes.
    if (number > std::numeric_limits<quint32>::max())
        return QVariant();
    return QVariant(quint32(number));
}

QString numberKeyToText(const QVariant &key)
{
    bool ok = false;
    const double number = key.toDouble(&ok);
    // Written as !(number >= 0.0) so that NaN is refused too. The range must be checked before the
    // cast below, because casting a double outside the range of quint32 is undefined.
    if (!ok || !(number >= 0.0) || number > double(std::numeric_limits<quint32>::max()))
        return QString();
    return QString::number(quint32(number));
}

QVariant presetKeyFromText(const QString &text)
{
    // The result is always a valid key: "" and "abc" both give NoPresetKey, and so does the text
    // "4294967295" itself.
    const QVariant key = numberKeyFromText(text);
    return key.isValid() ? key : QVariant(NoPresetKey);
}

} // namespace RemoteApi
