/*
 * Works out which remote-control endpoints belong to which stack group on a hardware model, and
 * turns a leaf path back into the endpoint it sets. For the first part, groupEndpoints picks path
 * strings by feature word and input port types, and a TableBuilder resolves them to ids through
 * the registry's path table. For the second, the StackedPaths constructor filters such a table by
 * group and access and stores the matching registry paths as component lists, which endpointOf
 * compares with leaf paths. The path strings must keep the registry's exact spelling, parameter
 * names in braces included.
 */
#include "servers/StackGroups.h"

#include "platform_definitions/PlatformDefinition.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/registry/RegistryTables.h"

#include "vortan_core/Log.h"

#include <QHash>

namespace Stacking {
namespace {

using RemoteApi::EndPointId;

// Filled on the first call and kept for the life of the program, so a path added to the registry
// table later is not found here.
const QHash<QString, EndPointId> &idsByPath()
{
    static const QHash<QString, EndPointId> ids = [] {
        QHash<QString, EndPointId> made;
        for (const auto &[path, id] : RemoteApi::endPointPaths())
            made.insert(path, id);
        return made;
    }();
    return ids;
}

// Collects endpoints into the caller's GroupTable, which must outlive the builder because it is
// held by reference.
class TableBuilder
{
public:
    explicit TableBuilder(GroupTable &table) : m_table(table) { }

    void add(StackGroup group, const QString &path)
    {
        const auto found = idsByPath().find(path);
        // A path the registry lacks costs that one endpoint and a log line; the rest of the table
        // is still built. The return comes before m_table[group], so a group with no resolved path
        // gets no entry.
        if (found == idsByPath().end()) {
            logMessage(LogPriorities::Warning, "Stacking: no endpoint \"%s\"", qUtf8Printable(path));
            return;
        }
        m_table[group].insert(found.value());
    }
    // Joins by plain concatenation, so the prefix must bring its own closing slash: "proc-amp" and
    // "hue" would become "proc-amphue".
    void add(StackGroup group, const QString &prefix, const QStringList &names)
    {
        for (const QString &name : names)
            add(group, prefix + name);
    }

private:
    GroupTable &m_table;
};

QStringList rgb(const QString &prefix)
{
    return {prefix + QStringLiteral("red"), prefix + QStringLiteral("green"), prefix + QStringLiteral("blue")};
}

// The processing amplifier and colour targets of every input port type.
QStringList inputColourEndpoints()
{
    QStringList names{QStringLiteral("controls/colour-space/colour"), QStringLiteral("proc-amp/black-level"),
                      QStringLiteral("proc-amp/contrast"), QStringLiteral("proc-amp/hue"),
                      QStringLiteral("proc-amp/saturation")};
    names << rgb(QStringLiteral("proc-amp/shadow/")) << rgb(QStringLiteral("proc-amp/highlight/"));
    for (const char *primary : {"red", "green", "blue"}) {
        const QString base = QStringLiteral("spectrel/%1/").arg(QLatin1String(primary));
        // The + binds tighter than <<, so the list receives three whole paths per primary: for
        // red, spectrel/red/gamut, spectrel/red/x and spectrel/red/y.
        names << base + QStringLiteral("gamut") << base + QStringLiteral("x") << base + QStringLiteral("y");
    }
    names << QStringLiteral("spectrel/white/gamut") << QStringLiteral("spectrel/white/colour-temperature")
          << QStringLiteral("spectrel/white/x") << QStringLiteral("spectrel/white/y");
    return names;
}

QStringList hdrEndpoints()
{
    return {QStringLiteral("controls/hdr/format"), QStringLiteral("controls/hdr/pq/max-cll-override/enabled"),
            QStringLiteral("controls/hdr/pq/max-cll-override/luminance"), QStringLiteral("controls/hdr/pq/gain"),
            QStringLiteral("controls/hdr/pq/auto-brighten")};
}

// One call covers a port type whatever the number of ports, because the port number is a parameter
// in the path. With hdr set, type 6 asks for 3 + 24 + 5 = 32 paths, type 2 for 24 + 5 = 29 and
// type 1 for 1 + 24 = 25.
void addInputPorts(TableBuilder &table, quint32 portType, bool hdr)
{
    QString prefix;
    QStringList names;
    switch (portType) {
    case 1:
        prefix = QStringLiteral("input/ports/dvi/{dvi-port-number}/");
        names << QStringLiteral("controls/dvi-colour-format");
        break;
    case 2:
        prefix = QStringLiteral("input/ports/sdi/{sdi-port-number}/");
        break;
    case 6:
        prefix = QStringLiteral("input/ports/hdmi/{hdmi-port-number}/");
        names << QStringLiteral("controls/hdmi-colour-format") << QStringLiteral("controls/quantisation-range")
              << QStringLiteral("controls/colour-space/info-frame-override-enabled");
        break;
    // A port type with no endpoints listed here adds nothing and is not logged.
    default:
        return;
    }
    names << inputColourEndpoints();
    if (hdr && portType != 1)
        names << hdrEndpoints();
    table.add(StackGroup::Input, prefix, names);
}

// {frame} is looked up as written, braces included, so one endpoint id stands for a setting in
// whichever frame.
void addCamera(TableBuilder &table)
{
    const QString network = QStringLiteral("output/network/");
    table.add(StackGroup::Camera, network,
              {QStringLiteral("genlock/source"), QStringLiteral("genlock/internal-rate"),
               QStringLiteral("genlock/phase-offset/mode"), QStringLiteral("genlock/phase-offset/angle"),
               QStringLiteral("genlock/phase-offset/fraction"), QStringLiteral("genlock/phase-offset/absolute/lines"),
               QStringLiteral("genlock/phase-offset/absolute/pixels"), QStringLiteral("frame-rate-multiplier"),
               QStringLiteral("frame-remapping/enabled")});
    table.add(StackGroup::Camera, network + QStringLiteral("frame-remapping/frames/{frame}/"),
              {QStringLiteral("mode"), QStringLiteral("x-offset"), QStringLiteral("y-offset"), QStringLiteral("red"),
               QStringLiteral("green"), QStringLiteral("blue")});
    table.add(StackGroup::Camera, network + QStringLiteral("quent/"),
              {QStringLiteral("viewer"), QStringLiteral("mode"), QStringLiteral("prioritise-refresh-rate"),
               QStringLiteral("speed-settings/shutter-speed"), QStringLiteral("speed-settings/time"),
               QStringLiteral("angle-settings/shutter-angle"), QStringLiteral("angle-settings/custom-frame-rate"),
               QStringLiteral("angle-settings/use-custom-frame-rate"), QStringLiteral("sensor-readout-time"),
               QStringLiteral("sensor-type"), QStringLiteral("insert-dark-time"), QStringLiteral("dark-time-mode"),
               QStringLiteral("dark-time"), QStringLiteral("dark-time-percentage")});
    const QString markers = network + QStringLiteral("hidden-markers/");
    table.add(StackGroup::Camera, markers,
              {QStringLiteral("enabled"), QStringLiteral("mode"), QStringLiteral("background-gain"),
               QStringLiteral("blackout-affects-markers"), QStringLiteral("closed-shutter-markers"),
               QStringLiteral("frames-enabled-on")});
    for (const char *colour : {"red", "green", "blue"}) {
        table.add(StackGroup::Camera, markers + QStringLiteral("startracker/%1/").arg(QLatin1String(colour)),
                  {QStringLiteral("enabled"), QStringLiteral("distance-to-tracker"),
                   QStringLiteral("marker-size-scaler"), QStringLiteral("marker-gain")});
    }
    table.add(StackGroup::Camera, markers + QStringLiteral("redspy/"),
              {QStringLiteral("distance-to-tracker"), QStringLiteral("marker-size-scaler"),
               QStringLiteral("marker-gain"), QStringLiteral("marker-seed")});
    // The explicit QStringList is needed because << cannot be applied to a bare brace list.
    table.add(StackGroup::Camera, markers + QStringLiteral("custom/"),
              QStringList{QStringLiteral("scaling")} << rgb(QStringLiteral("marker-gain/")));
}

// No feature bit guards these endpoints, so they are asked for on whichever model the table is
// built for.
void addGlobalColour(TableBuilder &table)
{
    table.add(
        StackGroup::GlobalColour, QStringLiteral("output/global-colour/"),
        {QStringLiteral("brightness"), QStringLiteral("overdrive/enabled"), QStringLiteral("brightness-limit/enabled"),
         QStringLiteral("brightness-limit/value"), QStringLiteral("colour-temperature"), QStringLiteral("gamma"),
         QStringLiteral("umbrel/enabled"), QStringLiteral("calvio/enabled"), QStringLiteral("gains/red"),
         QStringLiteral("gains/green"), QStringLiteral("gains/blue"), QStringLiteral("gains/intensity"),
         QStringLiteral("spectrel/highlight-out-of-gamut-pixels-enabled"),
         QStringLiteral("spectrel/highlight-overbright-pixels-enabled"), QStringLiteral("extended-bit-depth/enabled")});
    table.add(StackGroup::GlobalColour, QStringLiteral("processing/mirel/"),
              {QStringLiteral("module-correction-enabled"), QStringLiteral("seam-correction-enabled")});
    // Names below a panel type: 2 shared ones and 3 for each of the 3 primaries, 11 in total.
    QStringList spectrel{QStringLiteral("mode"), QStringLiteral("luminance-only-fraction")};
    for (const char *primary : {"red", "green", "blue"}) {
        const QString base = QLatin1String(primary) + QStringLiteral("/");
        spectrel << base + QStringLiteral("mode") << base + QStringLiteral("x") << base + QStringLiteral("y");
    }
    table.add(StackGroup::GlobalColour, QStringLiteral("output/spectrel/{panel-type}/"), spectrel);
}

// Asks for 43 paths: the enable switch, 12 hues with 3 settings each, and 3 channels each for
// black and white.
void addColourCorrection(TableBuilder &table)
{
    QStringList names{QStringLiteral("enabled")};
    for (const char *hue : {"blue", "cobalt", "crimson", "cyan", "green", "lime", "magenta", "orange", "red",
                            "turquoise", "violet", "yellow"}) {
        const QString base = QLatin1String(hue) + QStringLiteral("/");
        names << base + QStringLiteral("brightness") << base + QStringLiteral("hue")
              << base + QStringLiteral("saturation");
    }
    names << rgb(QStringLiteral("black/")) << rgb(QStringLiteral("white/"));
    table.add(StackGroup::ColourCorrection, QStringLiteral("processing/colour-correct/"), names);
}

// Tells a placeholder such as {frame} from literal text. It is applied to registry components and
// not to the leaf path, so braces in a leaf path have no special meaning.
bool isParameter(const QString &component)
{
    return component.startsWith(QLatin1Char('{')) && component.endsWith(QLatin1Char('}'));
}

} // namespace

// The bits in features add to a fixed base of blackout, freeze, test pattern, global colour and
// input source. With features 0xA0000, bits 0x20000 and 0x80000 are set, so ColourReplace and
// Curves are added while ColourCorrect (0x40000) is not. The order of the calls does not affect
// the result, since ids go into sets.
GroupTable groupEndpoints(quint64 features, const std::vector<quint32> &inputPortTypes)
{
    GroupTable made;
    TableBuilder table(made);
    const auto has = [features](quint64 bit) { return (features & bit) != 0; };

    table.add(StackGroup::Blackout, QStringLiteral("override/blackout/enabled"));
    if (has(GroupFeature::BlackoutFade))
        table.add(StackGroup::Blackout, QStringLiteral("override/blackout/fade-time"));
    table.add(StackGroup::Freeze, QStringLiteral("override/freeze/enabled"));
    if (has(GroupFeature::Curves)) {
        table.add(StackGroup::Curves, QStringLiteral("processing/curves/enabled"));
        for (const char *curve : {"red", "green", "blue", "white"})
            table.add(StackGroup::Curves, QStringLiteral("processing/curves/%1/points").arg(QLatin1String(curve)));
    }

    const QString testPattern = QStringLiteral("override/test-pattern/");
    table.add(StackGroup::TestPattern, testPattern,
              {QStringLiteral("enabled"), QStringLiteral("format"), QStringLiteral("restrict-to-achievable-colours"),
               QStringLiteral("type")});
    // Extends the group filled just above; without the bit its four basic settings are still
    // stacked.
    if (has(GroupFeature::CustomTestPatterns)) {
        QStringList custom = rgb(QStringLiteral("custom-colour/"));
        custom << QStringLiteral("custom-gradient/orientation") << rgb(QStringLiteral("custom-gradient/start-colour/"))
               << rgb(QStringLiteral("custom-gradient/end-colour/"));
        table.add(StackGroup::TestPattern, testPattern, custom);
    }

    if (has(GroupFeature::ColourReplace)) {
        QStringList replace{QStringLiteral("enabled"),
                            QStringLiteral("method"),
                            QStringLiteral("strength"),
                            QStringLiteral("softness"),
                            QStringLiteral("colour-tolerance"),
                            QStringLiteral("brightness-tolerance"),
                            QStringLiteral("apply-to-hue"),
                            QStringLiteral("apply-to-saturation"),
                            QStringLiteral("apply-to-brightness"),
                            QStringLiteral("view-matte")};
        replace << rgb(QStringLiteral("colour-from/")) << rgb(QStringLiteral("colour-to/"));
        table.add(StackGroup::ColourReplace, QStringLiteral("processing/colour-replace/"), replace);
    }
    if (has(GroupFeature::ColourCorrect))
        addColourCorrection(table);
    addGlobalColour(table);

    table.add(StackGroup::Input, QStringLiteral("input/active/source/port-type"));
    table.add(StackGroup::Input, QStringLiteral("input/active/source/port-number"));
    // A port type listed twice inserts the same ids again, which the sets absorb.
    for (const quint32 portType : inputPortTypes)
        addInputPorts(table, portType, has(GroupFeature::Hdr));

    if (has(GroupFeature::Camera))
        addCamera(table);
    return made;
}

GroupTable buildGroupEndpoints(const PlatformDefinition *platform)
{
    // StackedPaths built on this empty table has no patterns, so its isEmpty() answers true.
    if (!platform)
        return {};
    std::vector<quint32> portTypes;
    // One entry per input, so two inputs of a kind list that kind twice; groupEndpoints tolerates
    // the repeat.
    for (const VideoInputKey &input : platform->videoInputs())
        portTypes.push_back(input.kind);
    return groupEndpoints(platform->features, portTypes);
}

// The map iterates in group order, so an endpoint listed under two groups is attributed to the
// lower one.
std::optional<StackGroup> groupOfEndpoint(const GroupTable &table, RemoteApi::EndPointId id)
{
    for (const auto &[group, ids] : table) {
        if (ids.count(id))
            return group;
    }
    return std::nullopt;
}

// Works in two passes: the first gathers the ids to accept, the second walks the registry's paths
// and keeps those that lead to such an id. An id reachable by several paths therefore gets a
// pattern for each of them.
StackedPaths::StackedPaths(const GroupTable &table, const StackGroupSet &groups)
{
    std::unordered_set<RemoteApi::EndPointId> accepted;
    for (const StackGroup group : groups) {
        const auto found = table.find(group);
        // A requested group that has no endpoints on this model is skipped without an error.
        if (found == table.end())
            continue;
        for (const RemoteApi::EndPointId id : found->second) {
            const RemoteApi::EndPointDescriptor *descriptor = RemoteApi::findEndPoint(id);
            // An id without a descriptor is kept; the test drops just those known to be
            // write-only.
            if (!descriptor || descriptor->access != RemoteApi::AccessCode::WriteOnly)
                accepted.insert(id);
        }
    }
    for (const auto &[path, id] : RemoteApi::endPointPaths()) {
        if (!accepted.count(id))
            continue;
        const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Entries with equal keys stay in insertion order, so the registry's path order decides
        // between two patterns that both match.
        m_patterns.emplace(components.size(), std::make_pair(components, id));
    }
}

// For input/ports/hdmi/2/controls/hdr/format, the seven components select the seven-component
// patterns; {hdmi-port-number} accepts the 2, and the other six must be equal apart from case. The
// 2 is not checked against the ports the model has.
std::optional<RemoteApi::EndPointId> StackedPaths::endpointOf(const QStringList &leafPath) const
{
    // Taking patterns of the same length is also what keeps leafPath[i] in range in the loop
    // below.
    const auto [first, last] = m_patterns.equal_range(leafPath.size());
    for (auto pattern = first; pattern != last; ++pattern) {
        const QStringList &components = pattern->second.first;
        bool matches = true;
        for (int i = 0; i < components.size() && matches; ++i)
            matches = isParameter(components[i]) || components[i].compare(leafPath[i], Qt::CaseInsensitive) == 0;
        if (matches)
            return pattern->second.second;
    }
    return std::nullopt;
}

} // namespace Stacking
