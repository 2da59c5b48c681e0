/*
 * Turns a map from panel type keys to pack identities into XML and back, handing each pair to one
 * pair streamer that both directions share.
 */
#include "fixture_library/FixturePackPreferenceStreamer.h"

// The version passed in reaches the base class alone; the pair streamer and its two halves work at
// the current version.
FixturePackPreferenceStreamer::FixturePackPreferenceStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<FixturePackPreferences>(streamVersion),
      m_preference(CurrentStreamVersion, FixTemplateKeyStreamer(CurrentStreamVersion),
                   FixturePackIdStreamer(CurrentStreamVersion), QStringLiteral("Identity"), QStringLiteral("PackId"))
{ }

void FixturePackPreferenceStreamer::parse(QXmlStreamReader &reader, FixturePackPreferences &preferences)
{
    ElementParserMap elements;
    elements[QStringLiteral("PackPreference")] =
        makeCollectionElementParser(m_preference, [](FixturePackPreferences &target, PreferenceStreamer::Pair &&pair) {
            target.insert(pair); // the first preference of a key stays
        });
    parseElements(reader, preferences, elements);
}

void FixturePackPreferenceStreamer::write(QXmlStreamWriter &writer, const FixturePackPreferences &preferences)
{
    writer.writeStartElement(QStringLiteral("PackPreferences"));
    for (const auto &preference : preferences) {
        // The pair streamer writes the two children, so the element around them is opened and
        // closed here.
        writer.writeStartElement(QStringLiteral("PackPreference"));
        m_preference.write(writer, preference);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
