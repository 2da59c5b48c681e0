#pragma once
// The catalogue of the test patterns the processor can show: one item per pattern (one column)
// with its translated name (display and, as first made, tool tip), its picture (decoration) and
// its type (TypeRole, 257, the TestPatternType value as an int). Sorted views order by type.
//
// Sixteen fixed patterns always; while a project is open on a platform with custom test patterns
// also "Custom Colour" (24) and "Custom Gradient" (19), whose pictures are drawn from the
// project's TestPatternProperties and follow its changes. The platform configuration drives the
// model through its role's steps. Main thread only.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/IndexLookups.h"
#include "models/ItemModelRoles.h"

#include <QIcon>
#include <QStandardItemModel>

#include <map>

class PlatformDefinition;
class TestPatternProperties;

namespace ItemModels {

class TestPatternModel : public QStandardItemModel, public virtual ::TestPatternModel, public TestPatternIndexLookup
{
public:
    static constexpr int TypeRole = Qt::UserRole + 1;

    TestPatternModel(const PlatformDefinition &platform, QObject *parent = nullptr);
    ~TestPatternModel() override;

    // Appends the pattern as a new row; a pattern of the type already listed loses its map entry.
    void addPattern(TestPatternType type, const QString &name, const QIcon &icon);
    void addCustomPatterns();
    void removeCustomPatterns();
    void updateCustomColourIcon(const TestPatternProperties &properties);
    void updateCustomGradientIcon(const TestPatternProperties &properties);
    void onTestPatternPropertiesChange(const Archive::ObjectChangeSignal &change);
    // The item of the type, or an invalid index.
    QModelIndex indexOfType(TestPatternType type) const;

    // The configuration's steps.
    void projectOpened() override { addCustomPatterns(); }
    void projectClosed() override { removeCustomPatterns(); }
    void retranslate() override;
    void testPatternPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onTestPatternPropertiesChange(change);
    }
    QModelIndex indexOf(TestPatternType type) const override { return indexOfType(type); }

private:
    void removePattern(TestPatternType type);
    QPixmap customPixmap() const;

    const PlatformDefinition &m_platform;
    std::map<TestPatternType, QStandardItem *> m_itemsByType;
};

} // namespace ItemModels
