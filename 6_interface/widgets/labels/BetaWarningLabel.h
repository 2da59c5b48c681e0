#pragma once
// The "Beta Build" tag that the start screen, the settings screen and the main work area show in
// pre-release builds: bold, in the style's warning red ("label_style" 4). Main thread.

#include "widgets/base/TranslatableWidget.h"

#include <QLabel>

struct SoftwareVersion;

class BetaWarningLabel : public TranslatableWidget<QLabel, Ui::NoForm>
{
    // Its own meta-object, so that a search for the tag among a screen's labels finds the tag only.
    Q_OBJECT

public:
    // Null for a release build (the program's version has no pre-release suffix); else a new
    // label without parent, which callers add to a layout.
    static BetaWarningLabel *create();
    // The same for a given version.
    static BetaWarningLabel *create(const SoftwareVersion &version);

    void retranslate() override;

private:
    BetaWarningLabel();
};
