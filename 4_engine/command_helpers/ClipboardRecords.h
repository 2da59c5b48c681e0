#pragma once
// The decoded clipboard content of fixtures and groups, as the clipboard reader fills it and the
// paste commands copy it. Plain values; every field comes from outside the program.

#include "zentavo_objects/FixTemplateKey.h"

#include "os/util/Bitvector.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <vector>

// One copied fixture: its id within the clipboard content (unique there), its template, its
// position in canvas units, its rotation in degrees and the layer it was on when copied (the
// paste puts every fixture on the current layer).
struct ClipboardFixture
{
    quint32 clipboardId = 0;
    FixTemplateKey key;
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    qint32 layerId = -1;
};

// The source fixture's link output linkIndex (255 for the link -1) feeds the target fixture (both
// clipboard ids).
struct ClipboardLink
{
    quint32 sourceId = 0;
    quint8 linkIndex = 0;
    quint32 targetId = 0;
};

struct ClipboardFixtures
{
    std::vector<ClipboardFixture> fixtures;
    std::vector<ClipboardLink> links;
};

// One copied group: its name, colour and placement (offset, anchor, rotation in degrees) and its
// members, by the ids the fixtures have in the clipboard content (2200 bits).
struct ClipboardGroup
{
    QString name;
    QColor colour;
    double offsetX = 0.0;
    double offsetY = 0.0;
    QPointF anchor;
    double rotation = 0.0;
    Bitvector members;
};

// Groups copied to the clipboard: the fixtures (positions relative to their groups) and the group
// records.
struct ClipboardGroups
{
    ClipboardFixtures fixtures;
    std::vector<ClipboardGroup> groups;
};
