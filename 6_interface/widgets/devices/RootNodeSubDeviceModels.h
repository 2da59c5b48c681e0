#pragma once
// The item models of the root-node configuration dialog. RootNodeSubDevicesModel holds the
// sub-devices on one port of a root node, in port order, and refuses any add beyond the port's
// device or pixel limit; SupportedSubDevicesModel lists the sub-device types the root node's
// template supports that the project or the library can supply, in key order; and
// SupportedSubDevicesFilterModel narrows that list to one group, since only types of one group
// may share a port. Main thread.

#include "zentavo_objects/FixTemplateKey.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

class FixtureTemplate;

namespace RootNodeRoles {
constexpr int SubDeviceKeyRole = Qt::UserRole + 1;
constexpr int SubDeviceGroupRole = Qt::UserRole + 2;
} // namespace RootNodeRoles

class RootNodeSubDevicesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RootNodeSubDevicesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // "<row from 1>: <type name>" and the key.
    QVariant data(const QModelIndex &index, int role) const override;
    // Rows row to row + count - 1; false (and nothing removed) when any of them is not present.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // Appends count devices of the type; nothing (and no message) for a type without a template
    // or an add beyond the device or pixel limit.
    void addSubDevices(int count, const FixTemplateKey &key, int group);
    void clear();
    // The group all rows share; -1 when they differ.
    int commonGroup() const;

    void setDeviceLimit(quint32 limit) { m_deviceLimit = limit; }
    void setPixelLimit(quint32 limit) { m_pixelLimit = limit; }
    quint32 deviceLimit() const { return m_deviceLimit; }
    quint32 pixelLimit() const { return m_pixelLimit; }
    quint32 usedPixels() const { return m_usedPixels; }

private:
    struct Entry
    {
        QString name;
        FixTemplateKey key;
        int group = -1;
        quint32 pixels = 0;
    };

    quint32 m_deviceLimit = 0;
    quint32 m_pixelLimit = 0;
    quint32 m_usedPixels = 0;
    QVector<Entry> m_rows;
};

class SupportedSubDevicesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit SupportedSubDevicesModel(QObject *parent = nullptr);

    // The types of the template's sub-device table that have a template, in key order.
    void setRootNodeTemplate(const FixtureTemplate &rootNode);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The name, the key and the group (an unsigned int).
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Entry
    {
        QString name;
        FixTemplateKey key;
        int group = -1;
    };
    QVector<Entry> m_entries;
};

class SupportedSubDevicesFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SupportedSubDevicesFilterModel(QObject *parent = nullptr);

    void setGroup(int group);
    void setGroupFilterEnabled(bool enabled);
    int group() const { return m_group; }
    bool isGroupFilterEnabled() const { return m_enabled; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_group = -1;
    bool m_enabled = false;
};
