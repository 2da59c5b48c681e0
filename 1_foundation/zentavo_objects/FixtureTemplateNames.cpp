/*
 * Ties the enumerators of the fixture template vocabularies to the texts that stand for them in
 * files and on screen. Each table is a function-local static, built by the first call and then
 * shared by reference for the rest of the run. Its first argument gives the fallback key text, the
 * fallback display text and the value for a text without a row; the second lists the rows.
 * QT_TRANSLATE_NOOP only marks a literal for translation and leaves it unchanged, so the same
 * English text serves as file key and as translation source, and rewording it would stop existing
 * files from matching.
 */
#include "zentavo_objects/FixtureTemplateNames.h"

namespace {

// One mark longer than UnknownVocabularyText; the two are not interchangeable, since each
// vocabulary has its own fallback.
const char *const Unknown4 = "????";
const char *const Invalid = "Invalid";

} // namespace

template<> const VocabularyTable<FixtureClass> &vocabularyTable<FixtureClass>()
{
    // DistributionUnit has no row, so it is written as the fallback text, and reading that text
    // gives Invalid, not DistributionUnit.
    static const VocabularyTable<FixtureClass> table(
        {UnknownVocabularyText, UnknownVocabularyText, FixtureClass::Invalid},
        {
            {FixtureClass::Fixture, QT_TRANSLATE_NOOP("QObject", "Fixture")},
            {FixtureClass::RootNode, QT_TRANSLATE_NOOP("QObject", "Root Node")},
            {FixtureClass::Subdevice, QT_TRANSLATE_NOOP("QObject", "Subdevice")},
        });
    return table;
}

template<> const VocabularyTable<LinkAlignment> &vocabularyTable<LinkAlignment>()
{
    // A text without a row becomes LinkAlignment::Invalid, which alignedPoint places at the
    // centre.
    static const VocabularyTable<LinkAlignment> table(
        {UnknownVocabularyText, UnknownVocabularyText, LinkAlignment::Invalid},
        {
            {LinkAlignment::Centre, QT_TRANSLATE_NOOP("QObject", "Centre")},
            {LinkAlignment::Top, QT_TRANSLATE_NOOP("QObject", "Top")},
            {LinkAlignment::Bottom, QT_TRANSLATE_NOOP("QObject", "Bottom")},
            {LinkAlignment::Left, QT_TRANSLATE_NOOP("QObject", "Left")},
            {LinkAlignment::Right, QT_TRANSLATE_NOOP("QObject", "Right")},
        });
    return table;
}

template<> const VocabularyTable<FixtureShape> &vocabularyTable<FixtureShape>()
{
    // The fallback text has no row either, so an invalid shape written as "Invalid" is read back
    // as invalid.
    static const VocabularyTable<FixtureShape> table(
        {Invalid, Invalid, FixtureShape::Invalid},
        {
            {FixtureShape::Rectangle, QT_TRANSLATE_NOOP("QObject", "Rectangle")},
            {FixtureShape::Triangle, QT_TRANSLATE_NOOP("QObject", "Triangle")},
            {FixtureShape::RoundedRectangleConvex, QT_TRANSLATE_NOOP("QObject", "Rounded Rectangle (Convex)")},
            {FixtureShape::RoundedRectangleConcave, QT_TRANSLATE_NOOP("QObject", "Rounded Rectangle (Concave)")},
            {FixtureShape::Semicircle, QT_TRANSLATE_NOOP("QObject", "Semicircle")},
        });
    return table;
}

// Older templates wrote the convex shape without its qualifier.
template<> FixtureShape fromKeyName<FixtureShape>(const QString &text)
{
    // The table has no row for the unqualified text and would return Invalid, so it is caught
    // before the lookup.
    if (text == QLatin1String("Rounded Rectangle"))
        return FixtureShape::RoundedRectangleConvex;
    // Asks the table directly; calling fromKeyName<FixtureShape> here would recurse without end.
    return vocabularyTable<FixtureShape>().fromKeyName(text);
}

bool shapeHasRadius(FixtureShape shape)
{
    // Invalid and any number without an enumerator count as having no radius.
    return shape == FixtureShape::RoundedRectangleConvex || shape == FixtureShape::RoundedRectangleConcave ||
        shape == FixtureShape::Semicircle;
}

template<> const VocabularyTable<ShapeOrientation> &vocabularyTable<ShapeOrientation>()
{
    // Left and Right are valid texts, but alignedPoint shifts the centre of a triangle only for
    // the four corner orientations.
    static const VocabularyTable<ShapeOrientation> table(
        {Invalid, Invalid, ShapeOrientation::Invalid},
        {
            {ShapeOrientation::Symmetric, QT_TRANSLATE_NOOP("QObject", "Symmetric")},
            {ShapeOrientation::TopLeft, QT_TRANSLATE_NOOP("QObject", "Top Left")},
            {ShapeOrientation::TopRight, QT_TRANSLATE_NOOP("QObject", "Top Right")},
            {ShapeOrientation::BottomLeft, QT_TRANSLATE_NOOP("QObject", "Bottom Left")},
            {ShapeOrientation::BottomRight, QT_TRANSLATE_NOOP("QObject", "Bottom Right")},
            {ShapeOrientation::Left, QT_TRANSLATE_NOOP("QObject", "Left")},
            {ShapeOrientation::Right, QT_TRANSLATE_NOOP("QObject", "Right")},
        });
    return table;
}

template<> const VocabularyTable<Parameter::Scope> &vocabularyTable<Parameter::Scope>()
{
    // The two fallbacks differ here: four marks as key text, three on display.
    static const VocabularyTable<Parameter::Scope> table(
        {Unknown4, UnknownVocabularyText, Parameter::Scope::Invalid},
        {
            {Parameter::Scope::All, QT_TRANSLATE_NOOP("QObject", "all")},
            {Parameter::Scope::Calibration, QT_TRANSLATE_NOOP("QObject", "calibration")},
            {Parameter::Scope::Processor, QT_TRANSLATE_NOOP("QObject", "processor")},
        });
    return table;
}

bool scopesMatch(Parameter::Scope a, Parameter::Scope b)
{
    // The relation is not transitive: Calibration matches All and All matches Processor, yet
    // Calibration does not match Processor. Invalid matches itself and All.
    return a == Parameter::Scope::All || b == Parameter::Scope::All || a == b;
}

template<> const VocabularyTable<CalibrationType> &vocabularyTable<CalibrationType>()
{
    static const VocabularyTable<CalibrationType> table(
        {Unknown4, Unknown4, CalibrationType::Invalid},
        {
            {CalibrationType::Uncalibrated, QT_TRANSLATE_NOOP("QObject", "Uncalibrated")},
            {CalibrationType::CorvaneCalibration, QT_TRANSLATE_NOOP("QObject", "Corvane Calibration")},
            {CalibrationType::CorvaneRaw, QT_TRANSLATE_NOOP("QObject", "Corvane Raw")},
            {CalibrationType::ThirdPartyCalibration, QT_TRANSLATE_NOOP("QObject", "Third-Party Calibration")},
            {CalibrationType::Spectrel, QT_TRANSLATE_NOOP("QObject", "Spectrel")},
        });
    return table;
}

template<> const VocabularyTable<ReleaseStatus> &vocabularyTable<ReleaseStatus>()
{
    static const VocabularyTable<ReleaseStatus> table(
        {Unknown4, Unknown4, ReleaseStatus::Invalid},
        {
            {ReleaseStatus::WorkInProgress, QT_TRANSLATE_NOOP("QObject", "Work In Progress")},
            {ReleaseStatus::Private, QT_TRANSLATE_NOOP("QObject", "Private")},
            {ReleaseStatus::Complete, QT_TRANSLATE_NOOP("QObject", "Complete")},
            {ReleaseStatus::Public, QT_TRANSLATE_NOOP("QObject", "Public")},
            {ReleaseStatus::Discontinued, QT_TRANSLATE_NOOP("QObject", "Discontinued")},
        });
    return table;
}

template<> const VocabularyTable<ActiveState> &vocabularyTable<ActiveState>()
{
    // Active is 0 and Inactive is 1, so a bool meaning "active" must not be cast straight to this
    // enum.
    static const VocabularyTable<ActiveState> table(
        {Unknown4, Unknown4, ActiveState::Invalid},
        {
            {ActiveState::Active, QT_TRANSLATE_NOOP("QObject", "Active")},
            {ActiveState::Inactive, QT_TRANSLATE_NOOP("QObject", "Inactive")},
        });
    return table;
}
