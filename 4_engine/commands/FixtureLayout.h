#pragma once
// How fixtures are laid out again when they change to a template of another size: the type change
// captures the fixtures' present arrangement and asks for positions for the new pixel size. The
// canvas installs its own layout; until it does, the built-in one keeps every fixture where it is.
// Main thread only.

#include "os/util/Bitvector.h"

#include <QPointF>
#include <QtGlobal>

#include <map>

// The present positions and rotations of a set of fixtures, as the committed project holds them.
struct CapturedFixtureLayout
{
    struct Entry
    {
        QPointF position;
        double rotation = 0.0;
        quint32 templateId = 0xFFFFFFFF;
    };
    std::map<quint32, Entry> fixtures;
};

class FixtureLayout
{
public:
    virtual ~FixtureLayout();

    // The installed layout, else the built-in one.
    static FixtureLayout &instance();
    // Not owned; null restores the built-in one.
    static void install(FixtureLayout *layout);

    virtual CapturedFixtureLayout capture(const Bitvector &fixtureIds) const;
    // Fixture id -> position for fixtures of the pixel size; the built-in one keeps the positions.
    virtual std::map<quint32, QPointF> layoutForTemplateSize(const CapturedFixtureLayout &layout, quint32 width,
                                                             quint32 height) const;
};

// The installed layout's two steps.
CapturedFixtureLayout captureFixtureLayout(const Bitvector &fixtureIds);
std::map<quint32, QPointF> layoutForTemplateSize(const CapturedFixtureLayout &layout, quint32 width, quint32 height);
