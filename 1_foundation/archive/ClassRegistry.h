#pragma once
// The process-wide table that gives every streamable kind of value a code and a tag name:
// binary streams write the code in front of each type block, text streams write the tag as the
// element name, and readers create objects from the code they find.
//
// Registration happens at start-up; afterwards any thread may look entries up. Every failed
// lookup throws std::runtime_error; registering a code twice throws std::logic_error.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <typeindex>

namespace Archive {

class ObjectBase;

class ClassRegistry
{
public:
    struct Entry
    {
        uint32_t code;
        QString tagName;
        // Null for an abstract entry (a kind that is only named, never created).
        std::function<void *()> factory;
        // What the factory's pointer points at: create<T> checks it against T.
        std::type_index createdType = typeid(void);
        // An object class's object in one allocation with its shared owner's count; null for the
        // other entries, whose createShared makes the object with factory.
        std::function<std::shared_ptr<ObjectBase>()> sharedFactory;
    };

    static ClassRegistry &instance();

    void registerClass(Entry entry);
    void registerAbstract(uint32_t code, const QString &tagName);
    // An object class, created as an ObjectBase.
    template<class T> void registerObjectClass(uint32_t code, const QString &tagName)
    {
        registerClass(Entry{code, tagName, [] { return static_cast<void *>(static_cast<ObjectBase *>(new T)); },
                            objectBaseType(), [] { return std::shared_ptr<ObjectBase>(std::make_shared<T>()); }});
    }
    // Any other creatable kind, created as itself.
    template<class T> void registerValueClass(uint32_t code, const QString &tagName)
    {
        registerClass(Entry{code, tagName, [] { return static_cast<void *>(new T); }, typeid(T), nullptr});
    }

    bool contains(uint32_t code) const;
    QString tagName(uint32_t code) const;
    uint32_t codeForTag(const QString &tagName) const;

    template<class T = ObjectBase> std::unique_ptr<T> create(uint32_t code) const
    {
        return std::unique_ptr<T>(static_cast<T *>(make(findByCode(code, "id"), typeid(T))));
    }
    // An object as create<ObjectBase> makes it, held shared: for an object class, in one allocation
    // with the count of its owners. Fails as create does.
    std::shared_ptr<ObjectBase> createShared(uint32_t code) const;
    template<class T = ObjectBase> std::unique_ptr<T> createFromTag(const QString &tagName) const
    {
        return std::unique_ptr<T>(static_cast<T *>(make(findByTag(tagName, "tag"), typeid(T))));
    }

private:
    ClassRegistry();
    // typeid(ObjectBase), taken where the class is complete.
    static std::type_index objectBaseType();
    const Entry &findByCode(uint32_t code, const char *what) const;
    const Entry &findByCodeLocked(uint32_t code, const char *what) const;
    const Entry &findByTag(const QString &tagName, const char *what) const;
    void *make(const Entry &entry, std::type_index wanted) const;

    mutable std::shared_mutex m_mutex;
    std::map<uint32_t, std::shared_ptr<const Entry>> m_byCode;
    std::map<QString, std::shared_ptr<const Entry>> m_byTag;
};

} // namespace Archive
