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
    };

    static ClassRegistry &instance();

    void registerClass(Entry entry);
    void registerAbstract(uint32_t code, const QString &tagName);
    // An object class, created as an ObjectBase.
    template<class T> void registerObjectClass(uint32_t code, const QString &tagName)
    {
        registerClass(Entry{code, tagName, [] { return static_cast<void *>(static_cast<ObjectBase *>(new T)); },
                            objectBaseType()});
    }
    // Any other creatable kind, created as itself.
    template<class T> void registerValueClass(uint32_t code, const QString &tagName)
    {
        registerClass(Entry{code, tagName, [] { return static_cast<void *>(new T); }, typeid(T)});
    }

    bool contains(uint32_t code) const;
    QString tagName(uint32_t code) const;
    uint32_t codeForTag(const QString &tagName) const;

    template<class T = ObjectBase> std::unique_ptr<T> create(uint32_t code) const
    {
        return std::unique_ptr<T>(static_cast<T *>(make(findByCode(code, "id"), typeid(T))));
    }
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
