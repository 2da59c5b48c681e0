/*
 * Builds a platform configuration for property-panel tests that needs no real video inputs,
 * fixture types or chart geometry. The rig owns the factory, the engine and two fake property
 * models, and passes them to each configuration it makes. The factory hands out the list and layer
 * classes below under their role interfaces, and the configuration casts some of those roles back,
 * so that a test can reach the concrete objects. What the factory makes here is a Qt child of the
 * configuration, while the fake property models stay with the rig. A configuration must therefore
 * be released before its rig.
 */
#pragma once
// What the colour-space panel tests share: a configuration with item models, built by a recording
// factory whose video input proxy and selection, fixture type list and chart layers are small
// stand-ins of the right kinds (two video inputs, the second current; fixture types of classes 0
// and 1), and that holds fake property models under the input and output colour-space ids.

#include "property_widgets/tests/FakePropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "engine_record/ToolSet.h"
#include "models/FixtureTemplateModel.h"
#include "property_models/ColourSpaceTargetsLayerModel.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <memory>

namespace colour_space_test {

using panel_testing::FakePropertyModel;

// The role interface is what the factory returns; the standard item model base is what holds the
// rows. A pointer to one base is not a pointer to the other, so code that needs the rows has to
// cast.
class InputList : public QStandardItemModel, public ::VideoInputProxyModel
{
public:
    explicit InputList(QObject *parent) : QStandardItemModel(parent)
    {
        for (const char *name : {"HDMI 1", "SDI 1"})
            appendRow(new QStandardItem(QString::fromLatin1(name)));
        // The second input is the current one.
        item(1)->setData(true, Qt::UserRole + 3);
    }
};

class InputSelection : public QItemSelectionModel, public ::VideoInputSelectionModel
{
public:
    InputSelection(QAbstractItemModel *model, QObject *parent) : QItemSelectionModel(model, parent) { }
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
};

class TypeList : public QStandardItemModel, public ::FixtureTemplateModel
{
public:
    explicit TypeList(QObject *parent) : QStandardItemModel(parent)
    {
        // Ids count up from 0 in this order: Panel A is 0, Strip 1 and Panel B 2. Class 0 thus
        // covers ids 0 and 2, which are not neighbours, so a filter by class differs from a simple
        // range of rows.
        const std::pair<const char *, FixtureClass> rows[] = {
            {"Panel A", FixtureClass(0)}, {"Strip", FixtureClass(1)}, {"Panel B", FixtureClass(0)}};
        uint id = 0;
        for (const auto &row : rows) {
            auto *entry = new QStandardItem(QString::fromLatin1(row.first));
            // The selection passes rows on by their template ids.
            entry->setData(id++, ArchiveObjectModel::ObjectIdRole);
            // Kept in the variant as a FixtureClass, so a reader has to ask the variant for that
            // type.
            entry->setData(QVariant::fromValue(row.second), ItemModels::FixtureTemplateModel::FixtureClassRole);
            appendRow(entry);
        }
    }
    // Project and archive signals change nothing: the three rows stay as built until a test edits
    // them.
    void projectOpened() override { }
    void projectClosed() override { }
    void fixtureTemplatesChanged(const Archive::ArrayChangeSignal &) override { }
};

// A chart layer of four targets; press reports a click on a disabled target while locked.
class InputLayer : public ColourSpaceTargetsLayerModel, public InputColourSpaceTargetsLayerRole
{
public:
    explicit InputLayer(QObject *parent) : ColourSpaceTargetsLayerModel(StackGroup(7), parent) { }
    size_t count() const override { return 4; }
    // All four targets lie at the origin, so a test can count on their number but not on their
    // place.
    QPointF position(size_t) const override { return {}; }
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { }
    void videoInputsChanged(const Archive::ArrayChangeSignal &) override { }
};

class OutputLayer : public ColourSpaceTargetsLayerModel, public OutputColourSpaceTargetsLayerRole
{
public:
    explicit OutputLayer(QObject *parent) : ColourSpaceTargetsLayerModel(StackGroup(6), parent) { }
    size_t count() const override { return 4; }
    QPointF position(size_t) const override { return {}; }
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { }
    void outputColorimetriesChanged(const Archive::ArrayChangeSignal &) override { }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override { }
};

class ListFactory : public configuration_test::RecordingModelFactory
{
public:
    using RecordingModelFactory::RecordingModelFactory;

    ::VideoInputProxyModel *createVideoInputProxyModel(PlatformConfiguration &configuration,
                                                       ::VideoInputModel *) override
    {
        // The configuration becomes the Qt parent and deletes the list with itself, so no caller
        // may delete it. The same holds for the other objects made here.
        return new InputList(&configuration);
    }
    ::VideoInputSelectionModel *createVideoInputSelectionModel(PlatformConfiguration &configuration,
                                                               ::VideoInputProxyModel *proxy) override
    {
        // The downcast holds because createVideoInputProxyModel of this same factory made the
        // proxy. It leads from the role base to the whole object, which the selection needs as its
        // item model.
        return new InputSelection(static_cast<InputList *>(proxy), &configuration);
    }
    ::FixtureTemplateModel *createFixtureTemplateModel(PlatformConfiguration &configuration) override
    {
        return new TypeList(&configuration);
    }
    InputColourSpaceTargetsLayerRole *
    createInputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) override
    {
        return new InputLayer(&configuration);
    }
    OutputColourSpaceTargetsLayerRole *
    createOutputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) override
    {
        return new OutputLayer(&configuration);
    }
};

class ColourSpaceConfiguration : public PlatformConfiguration
{
public:
    ColourSpaceConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                             AbstractPropertyModel *input, AbstractPropertyModel *output)
        : PlatformConfiguration(false, true, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        // The fakes arrive as plain pointers to members of the rig, and each stands under one id
        // only.
        registerPropertyModel(PropertyIds::InputColourSpace, input);
        registerPropertyModel(PropertyIds::OutputColourSpace, output);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }

    // Gives null if the configuration holds a layer of another class.
    InputLayer *inputLayer() const { return dynamic_cast<InputLayer *>(inputColourSpaceTargets()); }
    OutputLayer *outputLayer() const { return dynamic_cast<OutputLayer *>(outputColourSpaceTargets()); }
    // Returned as an item model, so that a test can change the rows directly.
    QStandardItemModel *types() const { return dynamic_cast<TypeList *>(fixtureTemplateList()); }
};

// The engine with an empty tool set, the factory and configurations over two fake models.
struct ColourSpaceRig
{
    ColourSpaceRig()
        : input(QStringLiteral("Video Input Colour Space")), output(QStringLiteral("Panel Output Colour Space"))
    {
        engine.toolSet = std::make_unique<ToolSet>();
        input.addAction(0, QStringLiteral("Reset To Defaults"));
        output.addAction(0, QStringLiteral("Reset To Defaults"));
    }
    // Each call builds a separate configuration, but all of them share the rig's two fakes and its
    // factory.
    std::shared_ptr<ColourSpaceConfiguration> makeConfiguration()
    {
        return std::make_shared<ColourSpaceConfiguration>(engine, factory, &input, &output);
    }

    // The log stands before the factory because the factory's initialiser uses it, and members are
    // initialised in the order of declaration.
    configuration_test::Log log;
    ListFactory factory{log};
    ZentavoAppEngine engine;
    FakePropertyModel input;
    FakePropertyModel output;
};

} // namespace colour_space_test
