/*
 * Builds the beta tag only when a version carries a suffix byte; otherwise the factory returns
 * null and no widget exists.
 */
#include "widgets/labels/BetaWarningLabel.h"

#include "appengine/settings/ApplicationVersion.h"
#include "vortan_core/SoftwareVersion.h"
#include "widgets/style/ZentavoStyle.h"

#include <QCoreApplication>

BetaWarningLabel::BetaWarningLabel()
{
    setObjectName(QStringLiteral("betaWarningLabel"));
    setProperty("label_style", int(ZentavoStyle::WarningText));
    // Sets the first texts; a later call simply overwrites both with the translations then
    // installed.
    retranslate();
}

BetaWarningLabel *BetaWarningLabel::create()
{
    // Forwards the running program's version, so both overloads share one rule.
    return create(applicationSoftwareVersion());
}

BetaWarningLabel *BetaWarningLabel::create(const SoftwareVersion &version)
{
    // Any suffix byte counts, also one without a kind.
    if (version.suffix == 0)
        return nullptr;
    return new BetaWarningLabel;
}

void BetaWarningLabel::retranslate()
{
    setText(QCoreApplication::translate("BetaWarningLabel", "Beta Build"));
    setToolTip(
        QCoreApplication::translate("BetaWarningLabel", "This is a beta build of Corvane and may not be show safe"));
}
