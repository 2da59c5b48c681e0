#pragma once
// The rotation anchor of a group on the canvas: a 10-pixel disc in the group colour that keeps
// its screen size at any zoom and that the user may drag. A child of the group's item, shown
// while the group is selected; the scene recognises it in its hit tests. GUI thread only.

#include <QGraphicsEllipseItem>

class Group;

class CanvasGroupAnchor : public QGraphicsEllipseItem
{
public:
    explicit CanvasGroupAnchor(QGraphicsItem *parent = nullptr);
    ~CanvasGroupAnchor() override;
    CanvasGroupAnchor(const CanvasGroupAnchor &) = delete;
    CanvasGroupAnchor &operator=(const CanvasGroupAnchor &) = delete;

    // Takes the group's id and colour, and stands at offset + anchor of the group's placement in
    // the preset being edited (the scene origin without one).
    void updateFromGroup(const Group &group);

    int groupId() const { return m_groupId; }

private:
    int m_groupId = -1;
};
