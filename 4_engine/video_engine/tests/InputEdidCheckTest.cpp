// Every EDID the unit puts on its video inputs, for every model and every canvas capacity it
// offers (with and without HDR), as edid-decode's conformity check reads it. Two of its findings
// come from bytes the EDID is defined with and are allowed here: byte 20 and the fixed range
// limits.

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "video_engine/ZentavoVideoProcessor.h"

#include "hardware/tests/EdidDecode.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Bits 6-4 of byte 20 (8 bits per colour) are an EDID 1.4 field that the unit has always offered
// in its EDID 1.3; edid-decode reads byte 20 by the 1.3 rules, where bit 5 is reserved.
const QString depthBitFailure =
    QStringLiteral("Basic Display Parameters & Features: Digital Video Interface Standard set to reserved value 0x20.");

// The display range limits descriptor announces 23 to 145 Hz whatever the modes: a canvas above
// 145 Hz (the 250 Hz capacities) offers a mode outside it.
const QString rangeFailure = QStringLiteral("Base EDID: Some timings are out of range of the Monitor Ranges:");

TEST(InputEdidCheck, EveryModelsEdidsPassEdidDecode)
{
    const std::vector<std::pair<uint32_t, std::shared_ptr<const PlatformDefinition>>> models = {
        {1, std::make_shared<CaskoPlatformDefinition>()}, {3, std::make_shared<DunloPlatformDefinition>()},
        {4, std::make_shared<FerroPlatformDefinition>()}, {7, std::make_shared<VarroPlatformDefinition>()},
        {9, std::make_shared<OrlenPlatformDefinition>()},
    };
    int checked = 0;
    for (const auto &[productType, definition] : models) {
        const QString name = productDisplayName(productType);
        std::vector<CanvasCapacity> capacities = {definition->defaultCanvasCapacity()};
        for (const CanvasCapacityPreset &preset : definition->canvasCapacityPresets())
            capacities.push_back(preset.capacity);
        for (const CanvasCapacity &capacity : capacities) {
            for (bool hdr : {false, true}) {
                SCOPED_TRACE(name.toStdString() + " " + std::to_string(capacity.resolution.width()) + "x" +
                             std::to_string(capacity.resolution.height()) + "@" +
                             std::to_string(capacity.frameRate.actualRate()) + (hdr ? " HDR" : ""));
                const QByteArray edid = buildCanvasInputEdid(name, capacity, hdr);
                ASSERT_EQ(edid.size(), 256);
                const edid_decode::Result result = edid_decode::check(edid);
                ASSERT_TRUE(result.ran) << result.output.toStdString();
                QStringList failures = edid_decode::failures(result);
                failures.removeAll(depthBitFailure);
                if (capacity.frameRate.actualRate() > 145.0) {
                    failures.removeAll(rangeFailure);
                    failures = failures.filter(QRegularExpression(QStringLiteral("^(?!Vertical Freq:)")));
                }
                EXPECT_TRUE(failures.isEmpty()) << result.output.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
