/*
 * Expands compact constant rows into the Parameter lists that templates are given, along with the
 * test patterns and the default mode. A row passes through defined(), singly or by way of
 * definedAll(), and comes out as a Parameter with scope All. The fixed sets live in function-local
 * statics and are handed out by reference, so callers may keep those references. ldmParameters()
 * instead builds a new list on each call, because its result depends on the grid and on the
 * mutex-guarded list that addLdmParameterTemplate() extends; a template added later doesn't reach
 * lists already returned.
 */
#include "zentavo_objects/BuiltInTemplateData.h"

#include "zentavo_objects/PanelTestPatternNames.h"

#include <QCoreApplication>

#include <mutex>

namespace {

using Access = Parameter::Access;
using Type = Parameter::Type;
using Unit = Parameter::Unit;

constexpr quint32 CacheableVisible = Parameter::Cacheable | Parameter::Visible;
constexpr quint32 CacheableCustom = Parameter::Cacheable | Parameter::Custom;
constexpr quint32 CacheablePersistentVisible = Parameter::Cacheable | Parameter::Visible | Parameter::Persistent;

// One table row, kept a plain aggregate so that the tables can be constexpr. Rows are filled by
// position, so the field order here must match the order inside each brace list. Instance and
// scope are absent because defined() supplies them.
struct Definition
{
    quint16 id;
    quint8 size;
    Access access;
    Type type;
    Unit unit;
    quint32 flags;
};

// Without an explicit instance the parameter gets instance 0, which is what every row passed
// through definedAll() ends up with.
Parameter defined(const Definition &d, quint16 instance = 0)
{
    return Parameter::define(PID(d.id, instance), d.size, d.access, d.type, d.unit, d.flags, Parameter::Scope::All);
}

// The definitions the device classes share, by PID.
constexpr Definition Pid1{1, 4, Access::ReadOnly, Type::UnsignedInt, Unit::BitMask, CacheableCustom};
constexpr Definition Pid3{3, 32, Access::ReadOnly, Type::String, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid2{2, 6, Access::ReadOnly, Type::ByteArray, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid4{4, 4, Access::ReadOnly, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid5{5, 4, Access::ReadWrite, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid7{7, 1, Access::ReadWrite, Type::UnsignedInt, Unit::Dimensionless, CacheableVisible};
constexpr Definition Pid8{8, 3, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid15{15, 64, Access::ReadOnly, Type::String, Unit::Dimensionless, Parameter::Custom};
constexpr Definition Pid16{16, 1, Access::ReadOnly, Type::UnsignedInt, Unit::Dimensionless, Parameter::Custom};
constexpr Definition Pid17{17, 2, Access::ReadOnly, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid18{18, 64, Access::ReadOnly, Type::String, Unit::Dimensionless, Parameter::Custom};
constexpr Definition PidA500{0xA500, 4, Access::ReadWrite, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom};
constexpr Definition PidA501{0xA501, 4, Access::ReadWrite, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom};
constexpr Definition PidAA41{0xAA41, 1, Access::ReadOnly, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom};
constexpr Definition PidA102{0xA102, 4, Access::ReadOnly, Type::ByteArray, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid7FFF{0x7FFF, 1, Access::WriteOnly, Type::ByteArray, Unit::Dimensionless, CacheableCustom};
constexpr Definition Pid28{28, 6, Access::ReadOnly, Type::ByteArray, Unit::Dimensionless, CacheableCustom};

// Keeps the order of the rows and doesn't look for repeated PIDs, so a row listed twice would give
// two parameters.
std::vector<Parameter> definedAll(std::initializer_list<Definition> definitions)
{
    std::vector<Parameter> parameters;
    parameters.reserve(definitions.size());
    for (const Definition &d : definitions)
        parameters.push_back(defined(d));
    return parameters;
}

// Ten single parameters come first, then the multi-instance ones: 4 + 2 + 13 + 2 = 21 more, 31 in
// all.
std::vector<Parameter> distributionUnitParameters()
{
    std::vector<Parameter> parameters =
        definedAll({Pid1,
                    Pid3,
                    Pid2,
                    Pid7,
                    PidA500,
                    PidA501,
                    {1101, 1, Access::ReadWrite, Type::UnsignedInt, Unit::Percent, CacheableCustom},
                    {1102, 1, Access::ReadWrite, Type::UnsignedInt, Unit::Minutes, CacheableCustom},
                    {1103, 1, Access::ReadWrite, Type::UnsignedInt, Unit::Minutes, CacheableCustom},
                    {1104, 1, Access::ReadWrite, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom}});
    // Repeats one row under consecutive instances from 0; a count of 4 for PID 401 gives instances
    // 0 to 3, alike in everything but the instance.
    const auto addInstances = [&](const Definition &d, quint16 count) {
        for (quint16 instance = 0; instance < count; ++instance)
            parameters.push_back(defined(d, instance));
    };
    addInstances({401, 1, Access::ReadOnly, Type::SignedInt, Unit::Degrees, CacheableVisible}, 4);
    addInstances({13, 2, Access::ReadOnly, Type::UnsignedInt, Unit::RevolutionsPerMinute, CacheableVisible}, 2);
    addInstances({1109, 1, Access::ReadOnly, Type::UnsignedInt, Unit::Dimensionless, CacheableVisible}, 13);
    addInstances({1110, 1, Access::ReadOnly, Type::UnsignedInt, Unit::Dimensionless, CacheableVisible}, 2);
    return parameters;
}

struct LdmTemplates
{
    // Must be held for every access to the list below, since an append may move the elements while
    // another thread copies them.
    std::mutex mutex;
    std::vector<Parameter> parameters;
};

LdmTemplates &ldmTemplates()
{
    // Created on the first call, so a registration made while other static objects are still being
    // initialised already finds a constructed list and mutex.
    static LdmTemplates templates;
    return templates;
}

} // namespace

const std::vector<Parameter> &builtInParameters(qint32 fixtureClass)
{
    // The first call builds this set and the next two together, whichever class it asks for.
    static const std::vector<Parameter> fixture =
        definedAll({Pid1, Pid3, Pid2, Pid4, Pid5, Pid7, Pid8, Pid15, Pid16, Pid17, Pid18, PidA500, PidA501, PidAA41,
                    PidA102, Pid7FFF, Pid28});
    static const std::vector<Parameter> rootNode =
        definedAll({Pid1, Pid3, Pid2, Pid7, Pid8, Pid15, Pid16, Pid17, Pid18, PidA500, PidA501, PidAA41, PidA102});
    static const std::vector<Parameter> subdevice = definedAll({Pid1, Pid3, Pid4, Pid5, Pid7, Pid8});
    // Gives unknown classes something with a lasting address; returning a reference to a temporary
    // empty list would dangle.
    static const std::vector<Parameter> none;
    switch (fixtureClass) {
    case 0:
        return fixture;
    case 1:
        return rootNode;
    case 2:
        return subdevice;
    case 3: {
        // Built on its first request only; the static's guard makes concurrent first requests
        // build it once.
        static const std::vector<Parameter> distributionUnit = distributionUnitParameters();
        return distributionUnit;
    }
    default:
        return none;
    }
}

const std::vector<Parameter> &colourCorrectionParameters()
{
    // PID 200 is the only row here that carries the Persistent and Visible flags; the others are
    // Cacheable and Custom.
    static const std::vector<Parameter> parameters = definedAll({
        {100, 1, Access::ReadOnly, Type::UnsignedInt, Unit::Dimensionless, CacheableCustom},
        {101, 12, Access::ReadOnly, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
        {102, 4, Access::ReadOnly, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
        {201, 12, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
        {202, 4, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
        {203, 8, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
        {200, 1, Access::ReadWrite, Type::UnsignedInt, Unit::Dimensionless, CacheablePersistentVisible},
        {500, 2, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
        {501, 2, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
        {590, 2, Access::WriteOnly, Type::ByteArray, Unit::Dimensionless, CacheableCustom},
    });
    return parameters;
}

// Appends without comparing with earlier entries, so a parameter added twice appears twice for
// every module. The instance it carries doesn't matter, because ldmParameters() overwrites it.
void addLdmParameterTemplate(const Parameter &parameter)
{
    LdmTemplates &templates = ldmTemplates();
    const std::lock_guard<std::mutex> lock(templates.mutex);
    templates.parameters.push_back(parameter);
}

std::vector<Parameter> ldmParameters(quint16 horizontalLdms, quint16 verticalLdms)
{
    constexpr Definition HorizontalEdge{
        510, 2, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, Parameter::Custom};
    constexpr Definition VerticalEdge{
        511, 2, Access::ReadWrite, Type::ByteArray, Unit::Dimensionless, Parameter::Custom};
    // Instances are 16 bits: a grid whose edge or module count exceeds them wraps as the
    // instance field does.
    const quint32 h = horizontalLdms;
    const quint32 v = verticalLdms;
    // Each direction has one more line of edges than it has modules across it. A grid of h = 2 and
    // v = 3 has 2 * 4 = 8 horizontal edges, 3 * 3 = 9 vertical edges and 6 modules. The operands
    // are 32 bits wide so that even 65535 * 65536 fits; multiplied as 16-bit values they would be
    // promoted to int and could overflow.
    const quint32 horizontalEdges = h * (v + 1);
    const quint32 verticalEdges = v * (h + 1);
    const quint32 modules = h * v;

    std::vector<Parameter> perModule;
    {
        // The list is copied inside this block so that the lock is released before the long loops
        // below, which then work on a stable snapshot.
        LdmTemplates &templates = ldmTemplates();
        const std::lock_guard<std::mutex> lock(templates.mutex);
        perModule = templates.parameters;
    }
    std::vector<Parameter> parameters;
    // The first cast widens the whole sum where size_t has 64 bits, as the two edge counts
    // together can exceed 32 bits. With two templates, the 2 by 3 grid reserves 8 + 9 + 6 * 2 = 29
    // entries.
    parameters.reserve(std::size_t(horizontalEdges) + verticalEdges + std::size_t(modules) * perModule.size());
    for (quint32 i = 0; i < horizontalEdges; ++i)
        parameters.push_back(defined(HorizontalEdge, quint16(i)));
    for (quint32 i = 0; i < verticalEdges; ++i)
        parameters.push_back(defined(VerticalEdge, quint16(i)));
    // Modules form the outer loop, so all parameters of module 0 stand together before those of
    // module 1.
    for (quint32 module = 0; module < modules; ++module) {
        // Taken by value because the instance is changed before the parameter is stored; the
        // snapshot keeps its entries as they were.
        for (Parameter parameter : perModule) {
            parameter.pid.instance = quint16(module);
            parameters.push_back(parameter);
        }
    }
    return parameters;
}

const std::map<quint8, QString> &builtInTestPatterns()
{
    static const std::map<quint8, QString> patterns = [] {
        std::map<quint8, QString> built;
        // The lookup result is dereferenced directly, so the name table must have an entry for
        // each number from 0 to 5. The translated texts are fixed here: a translator installed
        // after the first call no longer changes them.
        for (quint8 number = 0; number <= 5; ++number)
            built[number] = QCoreApplication::translate("FixtureTemplate", findPanelTestPatternName(number)->longName);
        return built;
    }();
    return patterns;
}

const OperatingModeEntry &defaultOperatingMode()
{
    static const OperatingModeEntry mode = [] {
        OperatingModeEntry entry;
        entry.id = 0;
        // The constructor gives all names the same text, so the differing name at index 0 has to
        // be set after it.
        entry.names = NameSet(QStringLiteral("Normal"));
        entry.names.setName(0, QStringLiteral("Normal Mode"));
        entry.description = QStringLiteral("A general use mode");
        return entry;
    }();
    return mode;
}
