/*
 * Implements Win32-style registry calls over two stored hive files and an in-memory classes-root
 * hive built once from the MIME database. A process-wide RegistryState maps the predefined roots
 * to their stores and hands out numbered handles, each recording only a root, a full key path and
 * the requested access. Reads resolve a handle, take a fresh snapshot of the hive and look the key
 * up in that copy. Writes go through HiveFile::update with a lambda that re-checks the newest
 * contents under the file lock. WriteBatch and MachineDefaultsWrite are scoped objects that
 * bracket batched writes and temporary writability of the machine hive.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/ClassesRootView.h"
#include "platform/registry/HiveFile.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <memory>
#include <unistd.h>

namespace platform::registry {
namespace {

// Returned when the key a handle names is no longer in the hive, for example because another
// handle or process removed it after the open.
inline constexpr LONG ERROR_KEY_DELETED = 1018;

// What a handle stands for: its root, the normalized full path below that root (empty for a root
// itself), and the access mask given when it was opened.
struct OpenKey {
    HKEY root;
    QString path;
    REGSAM access;
};

// Process-wide owner of the two hive files, the cached classes-root hive and the handle table;
// m_mutex guards only the cache and the table, while each HiveFile does its own locking.
class RegistryState {
public:
    static RegistryState& instance()
    {
        // A function-local static is constructed on first use, and C++ makes that initialization
        // thread-safe, so the first registry call from any thread builds the hives.
        static RegistryState state;
        return state;
    }

    // Only the two stored hives have files; HKEY_CLASSES_ROOT and every other value give null,
    // which writable and update treat as not writable.
    HiveFile* file(HKEY root)
    {
        if (root == HKEY_CURRENT_USER)
            return &m_user;
        if (root == HKEY_LOCAL_MACHINE)
            return &m_machine;
        return nullptr;
    }

    // A root without a file gets the MIME-derived hive, built once under m_mutex and copied out on
    // every call, so MIME changes made after the first call are not seen.
    HiveData snapshot(HKEY root)
    {
        if (HiveFile* f = file(root))
            return f->snapshot();
        QMutexLocker lock(&m_mutex);
        if (!m_classesRoot)
            m_classesRoot = std::make_unique<HiveData>(classesRootFromMimeDatabase());
        return *m_classesRoot;
    }

    bool writable(HKEY root)
    {
        HiveFile* f = file(root);
        return f && f->isWritable();
    }

    // A root without a file refuses every change with ERROR_ACCESS_DENIED, before any lambda runs.
    LONG update(HKEY root, const std::function<LONG(HiveData&)>& change)
    {
        HiveFile* f = file(root);
        return f ? f->update(change) : ERROR_ACCESS_DENIED;
    }

    std::optional<OpenKey> resolve(HKEY handle)
    {
        // The predefined roots are not in the table: they resolve to themselves with an empty path
        // and full access, so they need no open and closing them does nothing.
        if (handle == HKEY_CLASSES_ROOT || handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE)
            return OpenKey{handle, QString(), KEY_ALL_ACCESS};
        QMutexLocker lock(&m_mutex);
        auto it = m_handles.constFind(handle);
        if (it == m_handles.cend())
            return std::nullopt;
        return it.value();
    }

    // Each open takes the next counter value, so two opens of one key yield two handles that are
    // closed separately.
    HKEY open(const OpenKey& key)
    {
        QMutexLocker lock(&m_mutex);
        const HKEY handle = m_nextHandle++;
        m_handles.insert(handle, key);
        return handle;
    }

    // Closing an unknown or already-closed handle gives ERROR_INVALID_HANDLE.
    LONG close(HKEY handle)
    {
        QMutexLocker lock(&m_mutex);
        return m_handles.remove(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    }

private:
    // The user hive is writable and stored with owner-only bits 0600; the machine hive starts
    // read-only with 0644 and becomes writable only through setHiveWritable.
    RegistryState()
        : m_user(hivePath(HKEY_CURRENT_USER), rootName(HKEY_CURRENT_USER), true, 0600)
        , m_machine(hivePath(HKEY_LOCAL_MACHINE), rootName(HKEY_LOCAL_MACHINE), false, 0644)
    {
    }

    HiveFile m_user;
    HiveFile m_machine;
    std::unique_ptr<HiveData> m_classesRoot;
    QMutex m_mutex;
    QHash<HKEY, OpenKey> m_handles;
    HKEY m_nextHandle = 0x100;
};

// Joins with a backslash and lets HiveData normalize the result, e.g. base "Software" and sub
// "App" go in as "Software\App".
QString joined(const QString& base, const QString& sub)
{
    return HiveData::normalizedPath(base + u'\\' + sub);
}

// Any character below U+0020, such as a tab or a newline, makes the name invalid; an empty path
// passes.
bool validKeyName(const QString& path)
{
    for (QChar c : path)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

// An open key as it is now: its handle's record, the hive's current contents and the key in it.
struct KeyView {
    OpenKey open;
    HiveData hive;
    const RegKey* key = nullptr;
};

// Fills view and returns ERROR_INVALID_HANDLE for an unknown handle or ERROR_KEY_DELETED when the
// key is gone. view.key points into the view's own hive copy, so it stays valid while the view
// lives, whatever other writers do.
LONG viewOf(HKEY handle, KeyView& view)
{
    auto& state = RegistryState::instance();
    const auto open = state.resolve(handle);
    if (!open)
        return ERROR_INVALID_HANDLE;
    view.open = *open;
    view.hive = state.snapshot(open->root);
    view.key = view.hive.key(open->path);
    return view.key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

} // namespace

// Passed to each HiveFile as its root name; any other value gives an empty string.
QString rootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    default: return QString();
    }
}

// With DUOPANE_HIVE_DIR=/tmp/h the machine hive is /tmp/h/machine.reg. Otherwise it is
// /etc/xdg/duopane/machine.reg, and the user hive sits under the XDG config location. Any root
// other than HKEY_LOCAL_MACHINE maps to user.reg.
QString hivePath(HKEY root)
{
    const QString name = root == HKEY_LOCAL_MACHINE ? QStringLiteral("machine.reg") : QStringLiteral("user.reg");
    const QString redirected = qEnvironmentVariable("DUOPANE_HIVE_DIR");
    if (!redirected.isEmpty())
        return QDir(redirected).filePath(name);
    if (root == HKEY_LOCAL_MACHINE)
        return QStringLiteral("/etc/xdg/duopane/") + name;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/duopane/") + name;
}

// Begins a batch on both stored hives, user first; the destructor ends them in the same order, so
// both files stay locked for the batch's whole life.
WriteBatch::WriteBatch()
{
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        RegistryState::instance().file(root)->beginBatch();
}

WriteBatch::~WriteBatch()
{
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        RegistryState::instance().file(root)->endBatch();
}

// Roots without a file are ignored.
void setHiveWritable(HKEY root, bool writable)
{
    if (HiveFile* f = RegistryState::instance().file(root))
        f->setWritable(writable);
}

// True only when the effective user id is 0.
bool CanWriteMachineDefaults()
{
    return ::geteuid() == 0;
}

// m_open records whether writability was granted, so the destructor takes back only what this
// object gave.
MachineDefaultsWrite::MachineDefaultsWrite() : m_open(CanWriteMachineDefaults())
{
    if (m_open)
        setHiveWritable(HKEY_LOCAL_MACHINE, true);
}

MachineDefaultsWrite::~MachineDefaultsWrite()
{
    if (m_open)
        setHiveWritable(HKEY_LOCAL_MACHINE, false);
}

// The options argument is ignored. A missing key gives ERROR_FILE_NOT_FOUND, and asking write
// access on a read-only hive gives ERROR_ACCESS_DENIED. With a null result only these checks run.
// Existence is checked on a snapshot, so the key can vanish later; calls on the handle then report
// ERROR_KEY_DELETED.
LONG RegOpenKeyEx(HKEY key, const QString& subKey, DWORD, REGSAM access, HKEY* result)
{
    auto& state = RegistryState::instance();
    const auto base = state.resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    const QString path = joined(base->path, subKey);
    if (!state.snapshot(base->root).hasKey(path))
        return ERROR_FILE_NOT_FOUND;
    if (wantsWrite(access) && !state.writable(base->root))
        return ERROR_ACCESS_DENIED;
    if (result)
        *result = state.open({base->root, path, access});
    return ERROR_SUCCESS;
}

// An existing key opened for reading is found on a snapshot and needs no file write, so it also
// works on a read-only hive. Otherwise the change re-reads existed under the lock, because another
// process may have created the key in between, and the disposition follows that newer answer. A
// refused update returns its code, and no handle is made.
LONG RegCreateKeyEx(HKEY key, const QString& subKey, DWORD, REGSAM access, HKEY* result, DWORD* disposition)
{
    auto& state = RegistryState::instance();
    const auto base = state.resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    const QString path = joined(base->path, subKey);
    if (!validKeyName(path))
        return ERROR_INVALID_PARAMETER;
    bool existed = state.snapshot(base->root).hasKey(path);
    if (!existed || wantsWrite(access)) {
        const LONG rc = state.update(base->root, [&](HiveData& data) {
            existed = data.hasKey(path);
            data.ensureKey(path);
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    if (result)
        *result = state.open({base->root, path, access});
    return ERROR_SUCCESS;
}

// Predefined roots are not in the table, so closing one always succeeds.
LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return RegistryState::instance().close(key);
}

// The snapshot pre-check reports a missing key without taking the file lock; otherwise removeKey's
// own result is what the caller gets.
LONG RegDeleteKey(HKEY key, const QString& subKey)
{
    auto& state = RegistryState::instance();
    const auto base = state.resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    const QString path = joined(base->path, subKey);
    if (!state.snapshot(base->root).hasKey(path))
        return ERROR_FILE_NOT_FOUND;
    return state.update(base->root, [&](HiveData& data) { return data.removeKey(path); });
}

// Needs KEY_SET_VALUE on the handle; the change works on the path recorded at open time.
LONG RegDeleteValue(HKEY key, const QString& valueName)
{
    auto& state = RegistryState::instance();
    const auto open = state.resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return state.update(open->root, [&](HiveData& data) { return data.removeValue(open->path, valueName); });
}

// When the value exists, type is always filled. A null size with null data succeeds with type
// only, while data without size is ERROR_INVALID_PARAMETER. Null data with a size just reports the
// needed size. For a 12-byte value, *size 8 with a buffer gives ERROR_MORE_DATA and *size 12,
// buffer untouched; *size 16 copies 12 bytes and sets *size to 12.
LONG RegQueryValueEx(HKEY key, const QString& valueName, DWORD* type, quint8* data, DWORD* size)
{
    KeyView view;
    if (const LONG rc = viewOf(key, view); rc != ERROR_SUCCESS)
        return rc;
    if (!(view.open.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    const RegValue* value = view.hive.value(view.open.path, valueName);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    const DWORD needed = DWORD(value->data.size());
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::copy(value->data.cbegin(), value->data.cend(), data);
    *size = needed;
    return ERROR_SUCCESS;
}

// The value is built before locking. The change then re-checks the key in the newest contents, so
// a key deleted since the open gives ERROR_KEY_DELETED instead of being recreated. Null data with
// size 0 stores an empty value.
LONG RegSetValueEx(HKEY key, const QString& valueName, DWORD type, const quint8* data, DWORD size)
{
    auto& state = RegistryState::instance();
    const auto open = state.resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    // QByteArray copies the caller's bytes, so the buffer may be reused as soon as the call
    // returns.
    const RegValue value{valueName, type, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))};
    return state.update(open->root, [&](HiveData& hive) {
        if (!hive.hasKey(open->path))
            return ERROR_KEY_DELETED;
        hive.setValue(open->path, value);
        return ERROR_SUCCESS;
    });
}

// Every call takes a new snapshot, so enumerating while other writers add or remove keys can skip
// or repeat names.
LONG RegEnumKeyEx(HKEY key, DWORD index, QString* name)
{
    KeyView view;
    if (const LONG rc = viewOf(key, view); rc != ERROR_SUCCESS)
        return rc;
    const QStringList names = view.hive.subkeyNames(view.open.path);
    if (index >= DWORD(names.size()))
        return ERROR_NO_MORE_ITEMS;
    if (name)
        *name = names[index];
    return ERROR_SUCCESS;
}

// Values come in the key's stored order; index counts from 0 until ERROR_NO_MORE_ITEMS.
LONG RegEnumValue(HKEY key, DWORD index, QString* name, DWORD* type, QByteArray* data)
{
    KeyView view;
    if (const LONG rc = viewOf(key, view); rc != ERROR_SUCCESS)
        return rc;
    if (index >= DWORD(view.key->values.size()))
        return ERROR_NO_MORE_ITEMS;
    const RegValue& v = view.key->values[index];
    if (name)
        *name = v.name;
    if (type)
        *type = v.type;
    if (data)
        *data = v.data;
    return ERROR_SUCCESS;
}

// Name lengths are UTF-8 byte counts rather than characters; a value named "Größe" counts 7. Data
// lengths are bytes, and a key without subkeys or values reports zeros.
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values, DWORD* maxValueNameLength,
                     DWORD* maxValueLength)
{
    KeyView view;
    if (const LONG rc = viewOf(key, view); rc != ERROR_SUCCESS)
        return rc;
    const QStringList names = view.hive.subkeyNames(view.open.path);
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    for (const QString& n : names)
        longestKey = std::max(longestKey, DWORD(n.toUtf8().size()));
    for (const RegValue& v : view.key->values) {
        longestName = std::max(longestName, DWORD(v.name.toUtf8().size()));
        longestData = std::max(longestData, DWORD(v.data.size()));
    }
    if (subKeys)
        *subKeys = DWORD(names.size());
    if (maxSubKeyLength)
        *maxSubKeyLength = longestKey;
    if (values)
        *values = DWORD(view.key->values.size());
    if (maxValueNameLength)
        *maxValueNameLength = longestName;
    if (maxValueLength)
        *maxValueLength = longestData;
    return ERROR_SUCCESS;
}

} // namespace platform::registry
