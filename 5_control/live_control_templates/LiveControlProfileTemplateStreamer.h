#pragma once
// The reader of a live-control profile template file: a root element of any name holding "Name"
// (the template's name, required) and any number of "LiveControls" lists. A list holds
// "LiveControl" elements (target Global) and "Group" / "VideoInput" subsets of them; a subset with
// the attribute "instances" (C notation, 0 and 1 meaning one) is repeated that many times, each
// copy under the next subset number. Element names match without regard to case, parameter names
// and byte-order words exactly; elements without a handler are skipped with their content.
//
// The first error ends the read and is the load's message; the template may then hold a partial
// result, which the caller discards. The definitions may take at most one DMX universe (512
// channels), checked before a subset is repeated, and subset numbers run from 0 to 254 (255 means
// none). The streamer only reads: write writes nothing.
//
// A streamer reads one file; main thread only.

#include "fixture_library/ZentavoXmlStreamer.h"
#include "zentavo_objects/LiveControlDef.h"
#include "zentavo_objects/LiveControlProfileTemplate.h"

#include <QCoreApplication>

class LiveControlProfileTemplateStreamer : public ZentavoXmlStreamer<LiveControlProfileTemplate>
{
    Q_DECLARE_TR_FUNCTIONS(LiveControlProfileTemplateStreamer)

public:
    // The stream version of current template files.
    static constexpr quint32 CurrentStreamVersion = 60;

    explicit LiveControlProfileTemplateStreamer(quint32 streamVersion);

    void parse(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate) override;
    void write(QXmlStreamWriter &writer, const LiveControlProfileTemplate &profileTemplate) override;

private:
    void parseChildren(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate,
                       const ElementParserMap &handlers);

    void parseName(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseLiveControls(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseLiveControl(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseGroup(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseVideoInput(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseSubset(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate, qint32 target);
    void parseType(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseSize(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseByteOrder(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseMin(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    void parseMax(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate);
    // A decimal integer of 16 bits into the field; other text raises the message.
    void parseRangeEnd(QXmlStreamReader &reader, qint16 &field, const QString &message);

    // The next subset number to hand out (wider than a subset so that a large count cannot wrap).
    qint64 m_subsetCounter = 0;
    quint8 m_currentSubset = 255;
    qint32 m_currentTarget = 0;
    LiveControlDef m_definition;
    // Parameter codes already given a channel: bit n for code n.
    quint32 m_globalAssigned = 0;
    quint32 m_subsetAssigned = 0;
};
