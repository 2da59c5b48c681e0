#pragma once
// A pair of values written as two sibling elements (no wrapper), each by its own streamer, and
// read back from the children of the element the reader stands on: the first name into the first
// half, the second into the second. The streamers and names are given at construction.

#include "fixture_library/ZentavoXmlStreamer.h"

#include <QString>

#include <utility>

template<class S1, class S2>
class PairStreamer : public ZentavoXmlStreamer<std::pair<typename S1::type, typename S2::type>>
{
public:
    using Pair = std::pair<typename S1::type, typename S2::type>;
    using Base = ZentavoXmlStreamer<Pair>;

    PairStreamer(quint32 streamVersion, S1 first, S2 second, const QString &firstName, const QString &secondName)
        : Base(streamVersion),
          m_first(std::move(first)),
          m_second(std::move(second)),
          m_firstName(firstName),
          m_secondName(secondName)
    { }

    void parse(QXmlStreamReader &reader, Pair &value) override
    {
        typename Base::ElementParserMap parsers;
        parsers[m_firstName] = Base::template makeSubstreamer<S1>(
            m_first, std::function<typename S1::type &(Pair &)>([](Pair & pair) -> auto & { return pair.first; }));
        parsers[m_secondName] = Base::template makeSubstreamer<S2>(
            m_second, std::function<typename S2::type &(Pair &)>([](Pair & pair) -> auto & { return pair.second; }));
        this->parseElements(reader, value, parsers);
    }

    void write(QXmlStreamWriter &writer, const Pair &value) override
    {
        m_first.write(writer, value.first);
        m_second.write(writer, value.second);
    }

private:
    S1 m_first;
    S2 m_second;
    QString m_firstName;
    QString m_secondName;
};
