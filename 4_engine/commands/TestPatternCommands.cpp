/*
 * Each settings class picks a member of TestPatternProperties and a value, and the shared template
 * does the rest: prepare compares with the committed object, exchange swaps inside the open edit.
 * After a redo m_value therefore holds the replaced value, which both undo and the merge rules
 * rely on. The template's member functions are defined here and instantiated for the four value
 * types in use.
 */
#include "commands/TestPatternCommands.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectHandle.h"

#include <utility>

namespace {

// Named arrays, because translatedUndoText takes its text as a template argument and a string
// literal cannot be one.
constexpr char FormatText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern Format");
constexpr char RestrictedText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern Colours Restricted");
constexpr char CustomColourText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern Custom Colour");
constexpr char ForegroundText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern Foreground Colour");
constexpr char BackgroundText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern Background Colour");
constexpr char OrientationText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern Gradient Direction");

template<class Value> bool sameValue(const Value &a, const Value &b)
{
    return a == b;
}

// All four 16-bit components, whatever colour model the two were made in.
template<> bool sameValue(const QColor &a, const QColor &b)
{
    // An HSV red and an RGB red differ for QColor's own operator, which also compares the colour
    // spec; converted, they match.
    return a.rgba64() == b.rgba64();
}

// The result points into the object that holder refers to, so the caller keeps holder in scope
// while using it. Null when the object does not read as TestPatternProperties.
const TestPatternProperties *committedProperties(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(testPatternPropertiesRef);
    return holder.as<TestPatternProperties>();
}

} // namespace

template<class Value> bool TestPatternPropertyCommand<Value>::prepare()
{
    Archive::ConstObjectPtr holder;
    const TestPatternProperties *properties = committedProperties(holder);
    return properties && !sameValue(properties->*m_field, m_value);
}

template<class Value> void TestPatternPropertyCommand<Value>::exchange()
{
    // The pending object is looked at first, so that nothing is opened for editing unless the
    // properties are there.
    if (Archive::getPendingObject(testPatternPropertiesRef).as<TestPatternProperties>()) {
        const Archive::ObjectPtr edited = Archive::editObject(testPatternPropertiesRef);
        if (auto *properties = edited.as<TestPatternProperties>()) {
            // With 1 stored and 2 in m_value, redo stores 2 and keeps 1; undo swaps them back.
            std::swap(properties->*m_field, m_value);
            return;
        }
    }
    // Reached before any swap, so m_value is still the value it was.
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, testPatternPropertiesRef.arrayId,
                                     testPatternPropertiesRef.objectId);
}

// A field of another type needs its own line here, or its commands do not link.
template class TestPatternPropertyCommand<quint8>;
template class TestPatternPropertyCommand<bool>;
template class TestPatternPropertyCommand<QColor>;
template class TestPatternPropertyCommand<Qt::Orientation>;

SetTestPatternFormat::SetTestPatternFormat(HdrFormat format)
    : TestPatternPropertyCommand(translatedUndoText<FormatText>, &TestPatternProperties::format, quint8(format))
{ }

SetTestPatternColoursRestricted::SetTestPatternColoursRestricted(bool restricted)
    : TestPatternPropertyCommand(translatedUndoText<RestrictedText>, &TestPatternProperties::coloursRestricted,
                                 restricted)
{ }

// QUndoStack offers only commands with an equal id, and each colour class takes its id from its
// own type; the unchecked cast rests on that.
bool TestPatternColourCommand::mergeWith(const QUndoCommand *other)
{
    // Each holds the colour it replaced.
    return sameValue(m_value, static_cast<const TestPatternColourCommand *>(other)->m_value);
}

SetTestPatternCustomColour::SetTestPatternCustomColour(const QColor &colour)
    : TestPatternColourCommand(translatedUndoText<CustomColourText>, &TestPatternProperties::customColour, colour)
{ }

SetTestPatternForegroundColour::SetTestPatternForegroundColour(const QColor &colour)
    : TestPatternColourCommand(translatedUndoText<ForegroundText>, &TestPatternProperties::foregroundColour, colour)
{ }

SetTestPatternBackgroundColour::SetTestPatternBackgroundColour(const QColor &colour)
    : TestPatternColourCommand(translatedUndoText<BackgroundText>, &TestPatternProperties::backgroundColour, colour)
{ }

SetTestPatternGradientOrientation::SetTestPatternGradientOrientation(Qt::Orientation orientation)
    : TestPatternPropertyCommand(translatedUndoText<OrientationText>, &TestPatternProperties::gradientOrientation,
                                 orientation)
{ }

bool SetTestPatternGradientOrientation::mergeWith(const QUndoCommand *)
{
    // This command holds the direction from before the pair.
    Archive::ConstObjectPtr holder;
    // The stack has already run the newer command, so the committed direction is the final one.
    // Horizontal to vertical and back: this command holds horizontal, finds horizontal and becomes
    // obsolete.
    const TestPatternProperties *properties = committedProperties(holder);
    if (properties && properties->gradientOrientation == m_value)
        setObsolete(true);
    return true;
}
