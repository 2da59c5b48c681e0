#pragma once
// The pack preference file ("pack_preferences.xml"): the root "PackPreferences" (any name is
// read) with one "PackPreference" per panel type in key order, holding the panel type's
// "Identity" and the preferred pack's "PackId" (no wrapper around the two). A preference read
// starts as the all-ones key and the null identity, so a missing child leaves that half at its
// default; of two preferences for one key the first is kept. Other children are skipped.

#include "fixture_library/FixTemplateKeyStreamer.h"
#include "fixture_library/FixturePackIdStreamer.h"
#include "fixture_library/PairStreamer.h"
#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixturePackId.h"

#include <map>

using FixturePackPreferences = std::map<FixTemplateKey, FixturePackId>;

class FixturePackPreferenceStreamer : public ZentavoXmlStreamer<FixturePackPreferences>
{
public:
    static constexpr quint32 CurrentStreamVersion = 60;

    using PreferenceStreamer = PairStreamer<FixTemplateKeyStreamer, FixturePackIdStreamer>;

    explicit FixturePackPreferenceStreamer(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, FixturePackPreferences &preferences) override;
    void write(QXmlStreamWriter &writer, const FixturePackPreferences &preferences) override;

private:
    PreferenceStreamer m_preference;
};
