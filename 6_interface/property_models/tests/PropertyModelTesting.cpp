/*
 * Turns model values and change signals into short strings that a test can compare whole, and
 * passes committed database changes on to handlers. SignalRecord formats the values it hears with
 * the same text() that tests apply to values they read, so both give equal strings for equal
 * values. The follower classes each own a transponder, and every change it reports runs the
 * handler the test supplied; changeTo() builds such a change by hand where no follower is used.
 */
#include "property_models/tests/PropertyModelTesting.h"

#include "property_models/FailoverPropertyModel.h"
#include "property_models/HiddenMarkerPropertyModel.h"
#include "property_models/PropertyValues.h"
#include "property_models/StackingPropertyModel.h"

#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/SpectrelTargets.h"

#include <QRect>
#include <QSize>

namespace property_model_test {

// The order of the checks matters: the invalid value goes first, then the built-in types, then the
// registered enumerations, and the string conversion last, since it would otherwise take types
// that need their own form.
std::string text(const QVariant &value)
{
    if (!value.isValid())
        return "-";
    switch (int(value.userType())) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Float:
        return QString::number(value.toFloat()).toStdString();
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return std::to_string(size.width()) + "x" + std::to_string(size.height());
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        // QRect::right() is left + width - 1, and bottom() likewise, so 1920x1080 at the origin
        // gives "(0,0,1919,1079)".
        return "(" + std::to_string(rect.left()) + "," + std::to_string(rect.top()) + "," +
            std::to_string(rect.right()) + "," + std::to_string(rect.bottom()) + ")";
    }
    default:
        break;
    }
    // These ids are assigned when a type is registered at run time, so they are compared one by
    // one instead of being case labels above.
    if (value.userType() == qMetaTypeId<StackGroup>())
        return std::to_string(int(value.value<StackGroup>()));
    if (value.userType() == qMetaTypeId<StackingMode>())
        return std::to_string(int(value.value<StackingMode>()));
    if (value.userType() == qMetaTypeId<HiddenMarker::MarkersMode>())
        return std::to_string(int(value.value<HiddenMarker::MarkersMode>()));
    if (value.userType() == qMetaTypeId<HdrFormat>())
        return std::to_string(int(value.value<HdrFormat>()));
    if (value.userType() == qMetaTypeId<Spectrel::RgbTargets>())
        return std::to_string(int(value.value<Spectrel::RgbTargets>()));
    if (value.userType() == qMetaTypeId<Spectrel::WhiteTargets>())
        return std::to_string(int(value.value<Spectrel::WhiteTargets>()));
    if (value.userType() == qMetaTypeId<FailoverProcessorStatus>())
        return std::to_string(int(value.value<FailoverProcessorStatus>()));
    if (value.userType() == qMetaTypeId<FailoverRole>())
        return std::to_string(int(value.value<FailoverRole>()));
    if (value.userType() == qMetaTypeId<std::optional<FrameId>>()) {
        const auto frame = value.value<std::optional<FrameId>>();
        return frame ? std::to_string(*frame) : "none";
    }
    // An empty string falls through to the type name, so it shows as "<QString>" and cannot be
    // mistaken for missing output.
    if (value.canConvert<QString>() && !value.toString().isEmpty())
        return value.toString().toStdString();
    return std::string("<") + value.typeName() + ">";
}

SignalRecord::SignalRecord(AbstractPropertyModel &model)
{
    m_values = QObject::connect(&model, &AbstractPropertyModel::valueChanged, [this](int id, const QVariant &value) {
        m_entries.push_back("v" + std::to_string(id) + "=" + text(value));
    });
    m_flags = QObject::connect(
        &model, &AbstractPropertyModel::flagsChanged, [this](int id, AbstractPropertyModel::Flags flags) {
            m_entries.push_back("f" + std::to_string(id) + "=0x" + QString::number(uint(flags), 16).toStdString());
        });
}

std::string SignalRecord::take()
{
    std::string joined;
    // The space goes in only once something precedes it; with no entries the result is "", which
    // tests use to prove that nothing was announced.
    for (const std::string &entry : m_entries)
        joined += (joined.empty() ? "" : " ") + entry;
    m_entries.clear();
    return joined;
}

Archive::ObjectChangeSignal changeTo(std::shared_ptr<const Archive::ObjectBase> object)
{
    return Archive::ObjectChangeSignal(1, 0, 0, Archive::ConstObjectPtr(std::move(object)), {});
}

ObjectFollower::ObjectFollower(const Archive::ObjectRef &ref,
                               std::function<void(const Archive::ObjectChangeSignal &)> handler)
    : m_transponder(ref.arrayId, ref.objectId)
{
    // The lambda keeps its own copy of the handler, so the caller may pass a temporary. The
    // connection ends with the transponder member, that is, with the follower.
    QObject::connect(&m_transponder, &Archive::ObjectTransponder::objectChanged,
                     [handler](const Archive::ObjectChangeSignal &change) { handler(change); });
}

ArrayFollower::ArrayFollower(Archive::ArrayId arrayId, std::function<void(const Archive::ArrayChangeSignal &)> handler)
    : m_transponder(arrayId)
{
    QObject::connect(&m_transponder, &Archive::ArrayTransponder::arrayChanged,
                     [handler](const Archive::ArrayChangeSignal &change) { handler(change); });
}

} // namespace property_model_test
