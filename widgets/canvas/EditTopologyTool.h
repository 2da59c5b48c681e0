#pragma once
// The canvas's topology editing tool as far as the engine's tool set uses it: built on the
// fixture topology and told of a language change. This headless form does nothing; the canvas
// replaces it. Main thread.

class FixtureTopology;

class EditTopologyTool
{
public:
    explicit EditTopologyTool(FixtureTopology *fixtureTopology) : m_fixtureTopology(fixtureTopology) { }
    virtual ~EditTopologyTool() = default;
    EditTopologyTool(const EditTopologyTool &) = delete;
    EditTopologyTool &operator=(const EditTopologyTool &) = delete;

    FixtureTopology *fixtureTopology() const { return m_fixtureTopology; }

    virtual void retranslate() { }

private:
    FixtureTopology *m_fixtureTopology;
};
