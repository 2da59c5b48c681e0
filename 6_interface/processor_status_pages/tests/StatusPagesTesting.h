#pragma once
// A processor status record of one family with the family's real property model over it, and
// the reads the status page tests share: a value label's text, whether a widget is hidden, and
// the colour of a label's text read back from its grab.

#include "property_models/CaskoProcessorStatusPropertyModel.h"
#include "property_models/NerinProcessorStatusPropertyModel.h"
#include "property_models/SelvinProcessorStatusPropertyModel.h"

#include "testing/Grabs.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace status_pages_testing {

// The record as the test sets it; the model reads it and no hardware (the over-temperature
// state is the record's own).
template<typename Model> struct RecordAndModel
{
    explicit RecordAndModel(ProcessorStatus::Family family) { record.family = family; }
    ProcessorStatus record;
    Model model{[this] { return &record; }, nullptr, [](ProcessorStatus &) {},
                [this] { return int(record.overtempState); }};
};

inline QLabel *label(const QWidget &page, const char *name)
{
    auto *found = page.findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline QString text(const QWidget &page, const char *name)
{
    QLabel *found = label(page, name);
    return found ? found->text() : QStringLiteral("(no label)");
}

// Hidden by its own flag (the page itself need not be shown).
inline bool hidden(const QWidget &page, const char *name)
{
    auto *found = page.findChild<QWidget *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return !found || found->isHidden();
}

enum class TextColour { Red, White, Neither };

// Red: some pixel near #E11D25 and none white; white: some pixel brighter than the background and
// none red. The grab is kept under the name when it is neither.
inline TextColour textColour(QLabel *shown, const QString &name)
{
    const QImage image = Grabs::image(shown->grab());
    bool red = false;
    bool white = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red = red || (pixel.red() > 180 && pixel.green() < 110 && pixel.blue() < 110);
            white = white || (pixel.red() >= 252 && pixel.green() >= 252 && pixel.blue() >= 252);
        }
    }
    if (red == white) {
        Grabs::keep(image, name);
        return TextColour::Neither;
    }
    return red ? TextColour::Red : TextColour::White;
}

} // namespace status_pages_testing
