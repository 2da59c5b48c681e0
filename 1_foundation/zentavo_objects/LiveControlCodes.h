#pragma once
// What live control (DMX input) can drive: a target (the whole output, one video input or one
// group) and a parameter of it, with their names and the rule of which parameters apply to which
// target. The names are the untranslated keywords that live-control profile templates hold, so
// they are compared and shown as they stand. Read-only tables: any thread.

#include <QString>
#include <QtGlobal>

enum class LiveControlTarget : qint32 { Global = 0, VideoInput = 1, Group = 2 };

enum class LiveControlParameter : qint32 {
    BlackLevel = 0,
    Contrast = 1,
    Hue = 2,
    Saturation = 3,
    RedShadow = 4,
    GreenShadow = 5,
    BlueShadow = 6,
    RedHighlight = 7,
    GreenHighlight = 8,
    BlueHighlight = 9,
    ActiveAreaTop = 10,
    ActiveAreaLeft = 11,
    ActiveAreaWidth = 12,
    ActiveAreaHeight = 13,
    XOffset = 14,
    YOffset = 15,
    RotationOffset = 16,
    RedGain = 17,
    GreenGain = 18,
    BlueGain = 19,
    IntensityGain = 20,
    TestPattern = 21,
    PresetActivate = 22,
    Brightness = 23,
    Temperature = 24,
    Gamma = 25,
    // 26 and 27 have no name.
    Freeze = 28,
    Blackout = 29,
    // 30 has no name.
    None = 31,
};

// "Global", "Video Input", "Group"; empty for another code.
QString liveControlTargetName(qint32 target);
// "Black Level" ... "Blackout"; empty for a code without a name (26, 27, 30, 31 and beyond).
QString liveControlParameterName(qint32 parameter);
// The code whose name is exactly the text (case-sensitive, untrimmed); None (31) when none is.
qint32 liveControlParameterFromName(const QString &name);
// Video input: 0 to 9; group: 14 to 20 and 23 to 25; global: 10 to 13 and 17 to 30; no other
// target takes any. The parameter is compared unsigned, so a negative one is never valid.
bool isValidLiveControlParameter(quint32 parameter, qint32 target);
