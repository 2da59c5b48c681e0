#pragma once
// What the panel tests share: a property model whose values, flags and actions are set by id,
// that announces them on demand, records every setValue and stepValue (and every read, in order),
// and refuses edits when told; a platform configuration that holds such a model under an id; and
// a translator that turns one context's texts into upper case.

#include "engine_record/ZentavoAppEngine.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_model_core/AbstractPropertyModel.h"

#include <QAction>
#include <QTranslator>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace panel_testing {

class FakePropertyModel : public AbstractPropertyModel
{
public:
    struct Edit
    {
        int property;
        QVariant value;
        bool operator==(const Edit &other) const { return property == other.property && value == other.value; }
    };

    explicit FakePropertyModel(QString title = QString()) : m_title(std::move(title)) { }

    void retranslate() override { }
    void refresh() override { }

    QString title() const override { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    QVariant value(int property) const override
    {
        reads.push_back(property);
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        sets.push_back({property, value});
        return !refuse;
    }
    bool stepValue(int property, const QVariant &steps) override
    {
        stepped.push_back({property, steps});
        return !refuse;
    }
    Flags flags(int property) const override
    {
        flagReads.push_back(property);
        const auto found = flagValues.find(property);
        return found == flagValues.end() ? Flags(Enabled | Visible) : found->second;
    }
    QAction *action(int property) override
    {
        const auto found = actions.find(property);
        return found == actions.end() ? nullptr : found->second;
    }

    // Stores and announces.
    void announce(int property, const QVariant &value)
    {
        values[property] = value;
        emitValueChanged(property);
    }
    void announceFlags(int property, Flags flags)
    {
        flagValues[property] = flags;
        emitFlagsChanged(property);
    }
    // Every stored value announced again, as after a change elsewhere.
    void replayAll()
    {
        for (const auto &entry : values)
            emitValueChanged(entry.first);
        for (const auto &entry : flagValues)
            emitFlagsChanged(entry.first);
    }
    // An action of this model (owned by it).
    QAction *addAction(int property, const QString &text)
    {
        auto *made = new QAction(text, this);
        actions[property] = made;
        return made;
    }
    void clearRecords()
    {
        sets.clear();
        stepped.clear();
        reads.clear();
        flagReads.clear();
    }

    std::map<int, QVariant> values;
    std::map<int, Flags> flagValues;
    std::map<int, QAction *> actions;
    bool refuse = false;
    std::vector<Edit> sets;
    std::vector<Edit> stepped;
    mutable std::vector<int> reads;
    mutable std::vector<int> flagReads;

private:
    QString m_title;
};

// A configuration without models of its own, holding one given model under an id.
class ModelConfiguration : public PlatformConfiguration
{
public:
    ModelConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, int id,
                       AbstractPropertyModel *model)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        registerPropertyModel(id, model);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// The engine, the factory and a configuration with a fake model under an id.
struct PanelRig
{
    explicit PanelRig(int id, const QString &title = QString()) : model(title)
    {
        configuration = std::make_shared<ModelConfiguration>(engine, factory, id, &model);
    }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    FakePropertyModel model;
    std::shared_ptr<PlatformConfiguration> configuration;
};

// Translates the texts of one context (a panel's class name) into upper case.
class ShoutingTranslator : public QTranslator
{
public:
    explicit ShoutingTranslator(std::string context) : m_context(std::move(context)) { }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (m_context != context)
            return QString();
        return QString::fromUtf8(source).toUpper();
    }
    bool isEmpty() const override { return false; }

private:
    std::string m_context;
};

} // namespace panel_testing
