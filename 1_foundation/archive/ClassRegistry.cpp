/*
 * Keeps one entry per type code, found by code or by tag name, and creates objects through the
 * entry's factories. The constructor fills the registry, and registerClass can add more later.
 * Both maps share the entries under one mutex, exclusive for registering and shared for lookups.
 * Lookups hand out references that outlive the lock, which works only because entries stay
 * unchanged for the registry's life. Unknown codes or tags and unsuitable entries end in an
 * exception.
 */
#include "archive/ClassRegistry.h"

#include "archive/ArchiveClasses.h"
#include "archive/ObjectBase.h"

#include <mutex>
#include <stdexcept>

namespace Archive {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toLatin1().toStdString());
}

// The value kinds of the streams, all abstract, in registration order. Code 17 has no entry.
const struct
{
    // Must differ from every code registered before it, or the constructor throws.
    uint32_t code;
    const char *tag;
} valueKinds[] = {
    {36, "int64"},    {0, "int32"},      {1, "int16"},     {2, "int8"},         {28, "uint64"},     {3, "uint32"},
    {4, "uint16"},    {5, "uint8"},      {10, "float"},    {11, "double"},      {12, "bool"},       {13, "string"},
    {7, "list"},      {6, "vector"},     {9, "set"},       {8, "map"},          {14, "QUuid"},      {15, "RGBColour"},
    {16, "pair"},     {18, "NULL"},      {19, "bitset"},   {20, "QHash"},       {21, "QByteArray"}, {22, "QDateTime"},
    {23, "QDate"},    {24, "bitvector"}, {25, "QTime"},    {26, "QRect"},       {27, "QSize"},      {29, "QPointF"},
    {30, "QSizeF"},   {31, "QList"},     {32, "QVariant"}, {33, "QStringList"}, {34, "array"},      {35, "DateTime"},
    {37, "optional"}, {38, "QRectF"},    {39, "variant"},  {40, "duration"},
};

} // namespace

ClassRegistry &ClassRegistry::instance()
{
    // Built on the first call. Code run by the constructor must use the reference it is given, as
    // calling instance() there would re-enter this initialisation.
    static ClassRegistry registry;
    return registry;
}

std::type_index ClassRegistry::objectBaseType()
{
    return typeid(ObjectBase);
}

ClassRegistry::ClassRegistry()
{
    // The archive's own kinds: the abstract ones, then its creatable classes.
    registerAbstract(50, QStringLiteral("ArchiveDatabase"));
    registerAbstract(51, QStringLiteral("ArchiveArray"));
    registerAbstract(54, QStringLiteral("ArchiveFileObjectPtr"));
    registerArchiveClasses(*this);
    for (const auto &kind : valueKinds)
        registerAbstract(kind.code, QLatin1String(kind.tag));
}

void ClassRegistry::registerClass(Entry entry)
{
    // Held over the check and both inserts, so no reader sees a code whose tag is still missing.
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    if (m_byCode.count(entry.code))
        throw std::logic_error(QStringLiteral("Duplicate registration for code %1").arg(entry.code).toStdString());
    // Both maps point to this one object, so its address holds however the maps grow; the
    // per-thread caches rely on that.
    auto shared = std::make_shared<const Entry>(std::move(entry));
    m_byCode.emplace(shared->code, shared);
    // When several codes share a tag, lookups by tag keep the one registered first.
    m_byTag.emplace(shared->tagName, shared);
}

void ClassRegistry::registerAbstract(uint32_t code, const QString &tagName)
{
    // Without factories the entry still answers code and tag lookups, but make refuses it.
    registerClass(Entry{code, tagName, nullptr, typeid(void), nullptr});
}

bool ClassRegistry::contains(uint32_t code) const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return m_byCode.count(code) != 0;
}

// Entries are never changed or removed once registered, so a thread keeps the ones it found: a
// stream reading thousands of objects of a few classes looks each class up under the lock once.
// Direct-mapped by the code's low bits.
const ClassRegistry::Entry &ClassRegistry::findByCode(uint32_t code, const char *what) const
{
    constexpr uint32_t CacheSlots = 64;
    struct Slot
    {
        const ClassRegistry *registry = nullptr;
        const Entry *entry = nullptr;
    };
    thread_local Slot cache[CacheSlots];
    Slot &slot = cache[code % CacheSlots];
    // The registry test comes first because a fresh slot has a null entry. Codes 36 and 100 share
    // slot 36, so using them in turn takes the lock each time.
    if (slot.registry == this && slot.entry->code == code)
        return *slot.entry;
    // Throws for an unknown code before the slot is touched, so a code registered later is still
    // found.
    const Entry &found = findByCodeLocked(code, what);
    slot = {this, &found};
    return found;
}

const ClassRegistry::Entry &ClassRegistry::findByCodeLocked(uint32_t code, const char *what) const
{
    // The mutex is not recursive, so callers must not hold it already.
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto found = m_byCode.find(code);
    if (found == m_byCode.end())
        fail(QStringLiteral("Bad registry lookup, %1 %2").arg(QLatin1String(what)).arg(code));
    return *found->second;
}

const ClassRegistry::Entry &ClassRegistry::findByTag(const QString &tagName, const char *what) const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto found = m_byTag.find(tagName);
    if (found == m_byTag.end())
        fail(QStringLiteral("Bad registry lookup, %1 %2").arg(QLatin1String(what), tagName));
    return *found->second;
}

QString ClassRegistry::tagName(uint32_t code) const
{
    return findByCode(code, "number").tagName;
}

uint32_t ClassRegistry::codeForTag(const QString &tagName) const
{
    return findByTag(tagName, "string").code;
}

std::shared_ptr<ObjectBase> ClassRegistry::createShared(uint32_t code) const
{
    const Entry &entry = findByCode(code, "id");
    // A shared factory wins and bypasses the checks in make. Otherwise the raw object passes to
    // the shared_ptr, and the cast from void * relies on make having compared the created type
    // with ObjectBase.
    if (entry.sharedFactory)
        return entry.sharedFactory();
    return std::shared_ptr<ObjectBase>(static_cast<ObjectBase *>(make(entry, objectBaseType())));
}

void *ClassRegistry::make(const Entry &entry, std::type_index wanted) const
{
    // Tested before the type, since an abstract entry has type void and would otherwise be
    // reported as a mismatch: code 13 gives "Trying to make an abstract object, id 13".
    if (!entry.factory)
        fail(QStringLiteral("Trying to make an abstract object, id %1").arg(entry.code));
    if (entry.createdType != wanted)
        fail(QStringLiteral("Registry code %1 (%2) does not create this kind of value")
                 .arg(entry.code)
                 .arg(entry.tagName));
    // Runs without the lock, so a factory may itself use the registry.
    return entry.factory();
}

} // namespace Archive
