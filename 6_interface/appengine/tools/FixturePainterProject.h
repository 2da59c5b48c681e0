#pragma once
// What the fixture painter reads of the project and the fixture library: a template by key (its
// class, pixels, port limits, sub-device map and canvas rectangle with its link points), a fixture
// by id (its template and placement on the canvas), the root node port that feeds a fixture and
// the one a discovered panel's address sits on.
// The default reads the open project, the fixture library and the fixture topology; tests supply
// their own. Main thread.

#include "zentavo_objects/FixTemplateKey.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QtGlobal>

#include <map>
#include <utility>

class FixtureTopology;

struct PainterTemplate
{
    bool found = false;
    qint32 fixtureClass = 0;
    quint32 pixelCount = 0;
    quint16 portCount = 0;
    quint32 maxFixturesPerPort = 0;
    quint32 maxPixelsPerPort = 0;
    std::map<FixTemplateKey, qint32> subDevices;
    // Local rectangle in canvas pixels and the link points on it.
    QRectF rect;
    QPointF linkIn;
    QPointF linkOut;
};

struct PainterFixture
{
    bool found = false;
    FixTemplateKey templateKey;
    quint32 templateObjectId = 0xFFFFFFFF;
    QRectF rect;
    QTransform transform;
};

class FixturePainterProject
{
public:
    virtual ~FixturePainterProject();
    virtual PainterTemplate fixtureTemplate(const FixTemplateKey &key) const = 0;
    virtual PainterFixture fixture(quint32 id) const = 0;
    // {root node, port} at the head of the fixture's string; {0xFFFFFFFF, 255} for none.
    virtual std::pair<quint32, quint8> feedingPort(quint32 id) const = 0;
    // The fixture fed by exactly that link point of a fixture (255: its main link); 0xFFFFFFFF for
    // none.
    virtual quint32 downstreamFixture(quint32 id, quint8 linkPoint) const = 0;
    // Whether the fixture library can offer the template (it has a row in the library's list).
    virtual bool isInLibrary(const FixTemplateKey &key) const = 0;
    // The canvas pixel pitch, 1.0 when the project has none.
    virtual double pixelPitch() const = 0;
    // {root node, port} that a discovered panel's network address sits on; {0xFFFFFFFF, 255} when
    // no root node fixture is associated with it.
    virtual std::pair<quint32, quint8> resolveNodeAddress(quint64 nodeAddress) const;
};

// The open project through the object database, the fixture library and the fixture topology
// (which may be null: then no fixture is fed by a port).
class ArchivePainterProject : public FixturePainterProject
{
public:
    explicit ArchivePainterProject(const FixtureTopology *topology) : m_topology(topology) { }
    PainterTemplate fixtureTemplate(const FixTemplateKey &key) const override;
    PainterFixture fixture(quint32 id) const override;
    std::pair<quint32, quint8> feedingPort(quint32 id) const override;
    quint32 downstreamFixture(quint32 id, quint8 linkPoint) const override;
    bool isInLibrary(const FixTemplateKey &key) const override;
    double pixelPitch() const override;
    std::pair<quint32, quint8> resolveNodeAddress(quint64 nodeAddress) const override;

private:
    const FixtureTopology *m_topology;
};
