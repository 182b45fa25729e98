// The ZIP end record search both ZIP libraries share: found from the end of real archives, also
// behind a comment that holds the signature itself and with bytes after the archive; refused when
// the record is cut off, missing, or points past itself.
#include "platform/archivers/kit/ZipDirectory.h"
#include "tests/archiver/ArchiveFixture.h"

#include <QFile>

using namespace duopane::test;

namespace {

// Python that writes the case's file to argv[1] and prints where the directory is, worked out
// from what it wrote: "entries offset size end", or "none".
const char* const prelude = R"(import io, struct, sys, zipfile
def archive(comment=b'', members=('a.txt', 'b/c.txt')):
    b = io.BytesIO()
    with zipfile.ZipFile(b, 'w') as z:
        for m in members:
            z.writestr(m, 'text of ' + m)
        z.comment = comment
    return bytearray(b.getvalue())
def expect(d, comment=b'', count=2, end=None):
    end = len(d) - 22 - len(comment) if end is None else end
    offset = d.find(b'PK\x01\x02') if count else end
    print(count, offset, end - offset, end)
)";

struct DirectoryCase {
    const char* name;
    const char* script;  // sets d, prints the expectation
};

const DirectoryCase directoryCases[] = {
    {"plain", "d = archive()\nexpect(d)\n"},
    {"empty", "d = archive(members=())\nexpect(d, count=0)\n"},
    {"comment_holding_the_signature",
        "c = b'PK\\x05\\x06 is how an end record starts'\nd = archive(c)\nexpect(d, c)\n"},
    {"bytes_after_the_archive", "d = archive()\nexpect(d)\nd += b'trailing bytes'\n"},
    // The counts only in the ZIP64 end record, which the directory ends at.
    {"zip64",
        "zipfile.ZIP_FILECOUNT_LIMIT = 0\nd = archive()\nstruct.pack_into('<HH', d, len(d) - 14, 0xFFFF, 0xFFFF)\n"
        "expect(d, end=d.rfind(b'PK\\x06\\x06'))\n"},
    {"truncated_record", "d = archive()[:-10]\nprint('none')\n"},
    {"no_record", "d = b'not a zip at all'\nprint('none')\n"},
    {"zip64_record_missing", "d = archive()\nstruct.pack_into('<H', d, len(d) - 12, 0xFFFF)\nprint('none')\n"},
    {"directory_past_the_record", "d = archive()\nstruct.pack_into('<I', d, len(d) - 6, len(d))\nprint('none')\n"},
};

class ZipDirectoryTest : public ArchiveFixture, public ::testing::WithParamInterface<DirectoryCase> {};

} // namespace

TEST_P(ZipDirectoryTest, FindsTheCentralDirectory)
{
    const DirectoryCase& c = GetParam();
    writeFile(QStringLiteral("writer.py"),
        QByteArray(prelude) + c.script + "open(sys.argv[1], 'wb').write(d)\n");
    QByteArray expected;
    ASSERT_EQ(run(QStringLiteral("python3"), {path(QStringLiteral("writer.py")), path(QStringLiteral("x.zip"))}, {},
                  &expected),
        0) << expected.constData();

    QFile file(path(QStringLiteral("x.zip")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<arckit::ZipDirectory> found = arckit::findZipDirectory(file);
    const QByteArray seen = found ? QByteArray::number(found->entries) + ' ' + QByteArray::number(found->offset) + ' '
            + QByteArray::number(found->size) + ' ' + QByteArray::number(found->end)
                                  : QByteArrayLiteral("none");
    EXPECT_EQ(seen.toStdString(), expected.trimmed().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipDirectoryTest, ::testing::ValuesIn(directoryCases),
    [](const auto& info) { return std::string(info.param.name); });
