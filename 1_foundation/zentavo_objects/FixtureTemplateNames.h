#pragma once
// The vocabularies of fixture templates, which template and pack files store by key text ("Class",
// "LinkIn" and "LinkOut", "Shape", "ShapeOrientation", "Scope", a "ColourCalibration" entry's
// "type", "ReleaseStatus"), and the application-wide constants defined with them. Each vocabulary
// has displayName, keyName and fromKeyName (see VocabularyTable.h) with the fallbacks noted below.
// Tables are built on first use and read-only afterwards; any thread may call.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/VocabularyTable.h"

#include <QLatin1String>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Fallbacks: "???" both ways; a text without a row gives Invalid, which the template reader
// rejects (it accepts values up to DistributionUnit).
enum class FixtureClass : qint32 {
    Fixture = 0,
    RootNode = 1,
    Subdevice = 2,
    DistributionUnit = 3, // no key text
    Invalid = 4, // no key text
};
Q_DECLARE_METATYPE(FixtureClass)

// Fallbacks: "???" both ways, Invalid.
enum class LinkAlignment : qint32 { Invalid = -1, Centre = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

// Fallbacks: "Invalid" both ways, Invalid. Reading also accepts "Rounded Rectangle" for
// RoundedRectangleConvex; writing never produces it.
enum class FixtureShape : qint32 {
    Invalid = -1,
    Rectangle = 0,
    Triangle = 1,
    RoundedRectangleConvex = 2,
    RoundedRectangleConcave = 3,
    Semicircle = 4,
};

// Fallbacks: "Invalid" both ways, Invalid.
enum class ShapeOrientation : qint32 {
    Invalid = -1,
    Symmetric = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomRight = 4,
    Left = 5,
    Right = 6,
};

// Fallbacks: key text "????", display "????", Invalid.
enum class CalibrationType : qint32 {
    Uncalibrated = 0,
    CorvaneCalibration = 1,
    CorvaneRaw = 2,
    ThirdPartyCalibration = 3,
    Spectrel = 4,
    Invalid = 5, // no key text
};

// Fallbacks: key text "????", display "????", Invalid.
enum class ReleaseStatus : qint32 {
    Invalid = -1,
    WorkInProgress = 0,
    Private = 1,
    Complete = 2,
    Public = 3,
    Discontinued = 4,
};

// Fallbacks: key text "????", display "????", Invalid.
enum class ActiveState : qint32 { Invalid = -1, Active = 0, Inactive = 1 };

template<> const VocabularyTable<FixtureClass> &vocabularyTable<FixtureClass>();
template<> const VocabularyTable<LinkAlignment> &vocabularyTable<LinkAlignment>();

template<> const VocabularyTable<FixtureShape> &vocabularyTable<FixtureShape>();
template<> FixtureShape fromKeyName<FixtureShape>(const QString &text);
// True for the shapes that have a radius: the two rounded rectangles and the semicircle.
bool shapeHasRadius(FixtureShape shape);

template<> const VocabularyTable<ShapeOrientation> &vocabularyTable<ShapeOrientation>();

// Key texts "all", "calibration", "processor" (lower case). Fallbacks: key text "????", display
// "???", Invalid.
template<> const VocabularyTable<Parameter::Scope> &vocabularyTable<Parameter::Scope>();
// True when either scope is All or both are the same.
bool scopesMatch(Parameter::Scope a, Parameter::Scope b);

template<> const VocabularyTable<CalibrationType> &vocabularyTable<CalibrationType>();
template<> const VocabularyTable<ReleaseStatus> &vocabularyTable<ReleaseStatus>();
template<> const VocabularyTable<ActiveState> &vocabularyTable<ActiveState>();

// The template key of distribution units.
inline constexpr FixTemplateKey dorskFixTemplateKey{255, 255, 812};
// A Latin-1 view of a string literal with its length known at compile time (Qt's constructor from
// a pointer measures it with strlen, which is no constant expression for every compiler).
template<int N> constexpr QLatin1String latin1Literal(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}
// The name the fixture library gives manufacturer id 812.
inline constexpr QLatin1String manufacturerShortName = latin1Literal("Mavrel");
// The organisation name and domain the application hands to Qt.
inline constexpr QLatin1String organisationName = latin1Literal("RezoziDezinology");
inline constexpr QLatin1String organisationDomain = latin1Literal("mavreltech.com");
// The pattern of software versions in pack files and library views (formatSoftwareVersion).
inline constexpr QLatin1String defaultVersionFormat = latin1Literal("M.m<.p><.B>");
