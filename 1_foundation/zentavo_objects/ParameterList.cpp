/*
 * Keeps a map from PID to the address of an element in the object's own deque, so copying has to
 * rebuild the map: copied pointers would still lead into the other list.
 */
#include "zentavo_objects/ParameterList.h"

ParameterList::ParameterList(const ParameterList &other) : m_list(other.m_list)
{
    rebuildIndex();
}

ParameterList &ParameterList::operator=(const ParameterList &other)
{
    if (this != &other) {
        m_list = other.m_list;
        rebuildIndex();
    }
    return *this;
}

void ParameterList::add(const Parameter &parameter, bool atFront)
{
    if (atFront) {
        m_list.push_front(parameter);
        // Assignment replaces an older entry while the emplace below leaves it, so the frontmost
        // definition wins either way.
        m_index[parameter.pid] = &m_list.front();
    } else {
        m_list.push_back(parameter);
        m_index.emplace(parameter.pid, &m_list.back());
    }
}

const Parameter *ParameterList::find(const PID &pid) const
{
    const auto found = m_index.find(pid);
    return found == m_index.end() ? nullptr : found->second;
}

void ParameterList::rebuildIndex()
{
    m_index.clear();
    for (const Parameter &parameter : m_list)
        m_index.emplace(parameter.pid, &parameter);
}

void ParameterList::clear()
{
    m_list.clear();
    m_index.clear();
}
