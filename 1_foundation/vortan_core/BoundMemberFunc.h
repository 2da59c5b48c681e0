#pragma once
// A member function of C bound to one C object: calling the binder calls that member on that
// object with the arguments given. The binder holds a plain pointer; the object must outlive
// every call (the XML streamers bind a streamer's own members into parsers that live only
// during one parse of that streamer).

#include <utility>

namespace Vortan::Detail {

template<class C, class R, class... Args> class BoundMemberFunc
{
public:
    using Member = R (C::*)(Args...);

    BoundMemberFunc(Member member, C *object) : m_member(member), m_object(object) { }

    R operator()(Args... args) const { return (m_object->*m_member)(std::forward<Args>(args)...); }

private:
    Member m_member;
    C *m_object;
};

} // namespace Vortan::Detail
