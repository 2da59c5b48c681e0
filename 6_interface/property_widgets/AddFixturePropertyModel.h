#pragma once
// The property model of the add-fixture panel: no properties, only the panel's title "LIBRARY".
// Main thread only.

#include "property_model_core/AbstractPropertyModel.h"

class AddFixturePropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;

    QString title() const override { return tr("LIBRARY"); }
    // Nothing to translate or re-read: the title is translated when it is read.
    void retranslate() override { }
    void refresh() override { }
};
