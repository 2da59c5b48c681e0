#pragma once
// The parameter definitions of a panel type in list order, with an index from PID to the
// definition that `find` returns for it. Several definitions may share a PID; the index always
// points to the frontmost of them. Adding at either end and looking up take logarithmic time
// (definitions are never moved once added, so the index holds their addresses). Copying copies the
// list and rebuilds the index. A plain value, used under its owner's rules.

#include "zentavo_objects/PID.h"
#include "zentavo_objects/Parameter.h"

#include <cstddef>
#include <deque>
#include <map>

class ParameterList
{
public:
    using const_iterator = std::deque<Parameter>::const_iterator;

    ParameterList() = default;
    ParameterList(const ParameterList &other);
    ParameterList &operator=(const ParameterList &other);
    ParameterList(ParameterList &&other) = default;
    ParameterList &operator=(ParameterList &&other) = default;

    // atFront: the copy goes before the first definition and becomes the one found for its PID.
    // Otherwise it goes at the end and is found only when no definition had its PID.
    void add(const Parameter &parameter, bool atFront);
    // The definition found for the PID, or null.
    const Parameter *find(const PID &pid) const;
    bool contains(const PID &pid) const { return m_index.count(pid) != 0; }
    // Points every PID at its frontmost definition.
    void rebuildIndex();
    void clear();

    std::size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }
    const Parameter &operator[](std::size_t index) const { return m_list[index]; }
    const Parameter &front() const { return m_list.front(); }
    const Parameter &back() const { return m_list.back(); }

    // The same definitions in the same order.
    bool operator==(const ParameterList &other) const { return m_list == other.m_list; }
    bool operator!=(const ParameterList &other) const { return !(*this == other); }

private:
    // Only insertion at the ends: a deque keeps the addresses of its elements then.
    std::deque<Parameter> m_list;
    std::map<PID, const Parameter *> m_index;
};
