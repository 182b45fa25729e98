/*
 * Exercises the registry emulation: keys and values set through the Win32-style calls are stored
 * in a text hive file at hivePath, which parseHiveText reads back. The tests check that every
 * value type survives that file, that batched writes reach disk together, the Win32 error codes,
 * enumeration order, the classes root built from the MIME database, and recovery from a damaged
 * file. The helpers at the top wrap key creation, querying and setting, so each test reads mostly
 * as data and expected results.
 */
#include "platform/registry/HiveText.h"
#include "platform/registry/Registry.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace platform::registry;

namespace {

// Each int is cut to one char, so 0xff stays a single byte; this is how the DWORD and raw byte
// cases are spelled.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out += char(b);
    return out;
}

// On failure a non-fatal failure is recorded and 0 is returned, so the calling test continues with
// an unusable handle.
HKEY createKey(HKEY root, const QString& path)
{
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyEx(root, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    return key;
}

// Two calls: the first, with no buffer, learns the size, and the second fills a buffer of exactly
// that size. A value that does not exist reads as "<missing>", which tests compare against
// directly.
QByteArray query(HKEY key, const QString& name, DWORD* type = nullptr)
{
    DWORD size = 0;
    if (RegQueryValueEx(key, name, type, nullptr, &size) != ERROR_SUCCESS)
        return "<missing>";
    QByteArray data(qsizetype(size), '\0');
    EXPECT_EQ(RegQueryValueEx(key, name, type, reinterpret_cast<quint8*>(data.data()), &size), ERROR_SUCCESS);
    return data;
}

// ASSERT inside a void helper returns from set only, not from the calling test.
void set(HKEY key, const QString& name, DWORD type, const QByteArray& data)
{
    ASSERT_EQ(RegSetValueEx(key, name, type, reinterpret_cast<const quint8*>(data.constData()), DWORD(data.size())),
              ERROR_SUCCESS);
}

} // namespace

TEST(Registry, EveryTypeSurvivesTheFile)
{
    struct Case {
        const char* name;
        DWORD type;
        QByteArray data;
    };
    // Names with quotes, backslashes and the empty default name; strings with and without the
    // closing NUL, with CRLF and with bytes that are not UTF-8; empty binary; DWORDs of the wrong
    // length. Each must read back byte for byte and with the same type, both through the API and
    // from the reparsed file.
    const QList<Case> cases = {
        {"plain", REG_SZ, QByteArray("Version 1.7.0.4") + '\0'},
        {"", REG_SZ, QByteArray("default value") + '\0'},
        {"quotes \"and\" \\backslashes\\", REG_SZ, QByteArray("C:\\dir \"x\"") + '\0'},
        {"multi line", REG_SZ, QByteArray("one\r\ntwo") + '\0'},
        {"unicode", REG_SZ, QString::fromUtf8("Ärger \xe2\x82\xac \xe6\x97\xa5").toUtf8() + '\0'},
        {"no nul", REG_SZ, QByteArray("abc")},
        {"expand", REG_EXPAND_SZ, QByteArray("%HOME%\\x") + '\0'},
        {"binary36", REG_BINARY, QByteArray(36, '\x5a')},
        {"empty binary", REG_BINARY, QByteArray()},
        {"dword", REG_DWORD, bytes({5, 0, 0, 0})},
        {"dword max", REG_DWORD, bytes({0xff, 0xff, 0xff, 0xff})},
        {"short dword", REG_DWORD, bytes({1, 2})},
        {"big endian", REG_DWORD_BIG_ENDIAN, bytes({0, 0, 0, 7})},
        {"multi", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)},
        {"bad utf8", REG_SZ, bytes({0xff, 0xfe, 0})},
    };
    const HKEY key = createKey(HKEY_CURRENT_USER, "SOFTWARE\\Duopane 1.7\\Types");
    for (const Case& c : cases)
        set(key, c.name, c.type, c.data);

    // Reparsing the file shows that the values reached disk, not only memory; damagedLine 0 means
    // every line parsed.
    QFile file(hivePath(HKEY_CURRENT_USER));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const HiveParse reread = parseHiveText(file.readAll(), "HKEY_CURRENT_USER");
    EXPECT_EQ(reread.damagedLine, 0);
    for (const Case& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(query(key, c.name, &type), c.data) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        const RegValue* stored = reread.data.value("SOFTWARE\\Duopane 1.7\\Types", c.name);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->data, c.data) << c.name;
        EXPECT_EQ(stored->type, c.type) << c.name;
    }
    RegCloseKey(key);
}

TEST(Registry, ValuesWrittenInABatchReachTheDiskTogetherAtItsEnd)
{
    const HKEY key = createKey(HKEY_CURRENT_USER, "SOFTWARE\\Duopane 1.7\\Batch");
    set(key, "before", REG_SZ, QByteArray("0") + '\0');
    // Every store writes a new file and renames it over the old one: a new inode each time.
    const auto inode = [] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(hivePath(HKEY_CURRENT_USER)).constData(), &st), 0);
        return st.st_ino;
    };
    const ino_t first = inode();
    {
        // Values set inside the batch read back at once, but the file keeps its inode until the
        // outermost batch ends; the inner one ending first stores nothing.
        const WriteBatch batch;
        const WriteBatch inner;   // batches nest; the outer one ends it
        for (int i = 0; i < 20; ++i)
            set(key, QStringLiteral("v%1").arg(i), REG_DWORD, bytes({i, 0, 0, 0}));
        EXPECT_EQ(query(key, "v7"), bytes({7, 0, 0, 0})) << "the batch's values read back at once";
        EXPECT_EQ(inode(), first) << "nothing stored before the batch ends";
    }
    EXPECT_NE(inode(), first);
    QFile file(hivePath(HKEY_CURRENT_USER));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const HiveParse stored = parseHiveText(file.readAll(), "HKEY_CURRENT_USER");
    for (int i = 0; i < 20; ++i) {
        const RegValue* value = stored.data.value("SOFTWARE\\Duopane 1.7\\Batch", QStringLiteral("v%1").arg(i));
        ASSERT_TRUE(value) << i;
        EXPECT_EQ(value->data, bytes({i, 0, 0, 0}));
    }
    // The value stored before the batch is still there in the file written when the batch ends.
    EXPECT_TRUE(stored.data.value("SOFTWARE\\Duopane 1.7\\Batch", "before"));
    RegCloseKey(key);
}

TEST(Registry, Win32ErrorCodes)
{
    const HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Test");
    set(key, "name", REG_SZ, QByteArray("0123456789") + '\0');

    quint8 small[4];
    DWORD size = sizeof small;
    // The 4-byte buffer is too small for 11 bytes (ten characters and the NUL), so the call fails
    // with ERROR_MORE_DATA and size reports the length needed.
    EXPECT_EQ(RegQueryValueEx(key, "name", nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(RegQueryValueEx(key, "missing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    HKEY other = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Absent", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\TEST", 0, KEY_READ, &other), ERROR_SUCCESS)
        << "key names compare without regard to case";
    EXPECT_EQ(RegSetValueEx(other, "x", REG_SZ, nullptr, 0), ERROR_ACCESS_DENIED) << "opened for reading only";
    RegCloseKey(other);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
    EXPECT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".duopane-new", 0, KEY_ALL_ACCESS, &other), ERROR_ACCESS_DENIED);
    // A handle that no open or create call returned is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegQueryValueEx(0x4242, "x", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);

    // With the HKEY_LOCAL_MACHINE hive made read-only, creating a key there is refused with access
    // denied.
    setHiveWritable(HKEY_LOCAL_MACHINE, false);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Duopane 1.7", 0, KEY_ALL_ACCESS, &other),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST(Registry, EnumeratesKeysAndValues)
{
    const HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Enum");
    RegCloseKey(createKey(key, "Beta"));
    RegCloseKey(createKey(key, "alpha"));
    RegCloseKey(createKey(key, "alpha\\deeper"));
    set(key, "v1", REG_DWORD, bytes({1, 0, 0, 0}));
    set(key, "value two", REG_SZ, QByteArray("x") + '\0');

    QStringList names;
    QString name;
    // Enumeration runs until a code other than success. Subkeys come back sorted without regard to
    // case, so "alpha" is listed before "Beta" although Beta was made first, and alpha\deeper is
    // left out as it is not a direct child.
    for (DWORD i = 0; RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i)
        names << name;
    EXPECT_EQ(names, QStringList({"alpha", "Beta"}));
    names.clear();
    for (DWORD i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i)
        names << name;
    EXPECT_EQ(names, QStringList({"v1", "value two"}));
    DWORD subKeys = 0, values = 0, longestName = 0;
    EXPECT_EQ(RegQueryInfoKey(key, &subKeys, nullptr, &values, &longestName, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(values, 2u);
    // 9 is the length of "value two", longer than any subkey name here.
    EXPECT_EQ(longestName, 9u);
    RegCloseKey(key);
}

TEST(Registry, ClassesRootComesFromTheMimeDatabase)
{
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".txt", 0, KEY_READ, &key), ERROR_SUCCESS);
    // The default value of ".txt" holds its MIME type as a string ending in NUL.
    EXPECT_EQ(query(key, ""), QByteArray("text/plain") + '\0');
    RegCloseKey(key);
}

TEST(Registry, DamagedFileIsReadAsFarAsItParses)
{
    // The file is cut off in a value line: the key and value before it load, the torn value and
    // the Lost key after it do not, the damaged text is kept beside the hive as ".damaged", and
    // the next write stores a file that parses cleanly.
    const QString path = hivePath(HKEY_CURRENT_USER);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Good]\n\"kept\"=dword:0000002a\n"
                   "\"torn\"=dwo\n[HKEY_CURRENT_USER\\Lost]\n");
    }
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Good", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "kept"), bytes({42, 0, 0, 0}));
    EXPECT_EQ(query(key, "torn"), "<missing>");
    EXPECT_TRUE(QFile::exists(path + ".damaged"));
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Lost", 0, KEY_READ, nullptr), ERROR_FILE_NOT_FOUND);

    set(key, "new", REG_DWORD, bytes({1, 0, 0, 0}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseHiveText(file.readAll(), "HKEY_CURRENT_USER").damagedLine, 0) << "the next write stores a clean file";
    RegCloseKey(key);
}

TEST(HiveText, DamageCases)
{
    // keys counts the root as well, so one [HKEY_CURRENT_USER\A] section gives 2; damagedLine is
    // 1-based, and 0 means no damage.
    struct Case {
        const char* text;
        int damagedLine;
        int keys; // including the root key
    };
    const Case cases[] = {
        {"", 0, 0},
        {"garbage", 1, 0},
        {"\xff\xfe\x00\x01", 1, 0},
        {"REGEDIT4\n\"value before key\"=\"x\"\n", 2, 0},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Other root]\n", 2, 0},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"s\"=\"unterminated\n", 3, 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"h\"=hex:zz\n", 3, 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"h\"=hex:01,\\\n  02\n; comment\n[HKEY_CURRENT_USER\\B]\n", 0, 3},
        {"REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n@=\"crlf\"\r\n", 0, 2},
    };
    for (const Case& c : cases) {
        const HiveParse p = parseHiveText(QByteArray(c.text), "HKEY_CURRENT_USER");
        EXPECT_EQ(p.damagedLine, c.damagedLine) << c.text;
        EXPECT_EQ(p.data.keys().size(), c.keys) << c.text;
    }
}
