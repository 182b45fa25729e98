// CheckArchive of the ZIP library tells a ZIP by its end record and central directory, in every
// shape a ZIP comes in, and refuses what only looks like one.
#include "archiver/engine/cUnZip.h"
#include "tests/archiver/ArchiveFixture.h"

using namespace duopane::test;

namespace {

struct CheckCase {
    const char* name;
    const char* script;  // Python writing the file given as argv[1]
    bool zip;
};

const CheckCase checkCases[] = {
    {"plain", "import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'a')\n", true},
    {"empty", "import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').close()\n", true},
    {"with_comment",
        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('a.txt', 'a')\nz.comment = b'PK\\x05\\x06 in a comment'\nz.close()\n",
        true},
    // More than 65,535 members: the counts are in the ZIP64 end record.
    {"zip64_many_members",
        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nfor i in range(66000): z.writestr('d/%d' % i, '')\nz.close()\n", true},
    // A program in front of the archive: the offsets do not match, the library reads it in full.
    {"behind_a_stub",
        "import sys, zipfile, io\nb = io.BytesIO()\nz = zipfile.ZipFile(b, 'w')\nz.writestr('a.txt', 'a')\nz.close()\n"
        "open(sys.argv[1], 'wb').write(b'#!/bin/sh\\nexit 0\\n' + b.getvalue())\n",
        true},
    // Its members are still read from their own headers, one after the other.
    {"central_directory_overwritten",
        "import sys, zipfile, io, struct\nb = io.BytesIO()\nz = zipfile.ZipFile(b, 'w')\nz.writestr('a.txt', 'a')\nz.close()\n"
        "d = bytearray(b.getvalue())\nat = struct.unpack('<I', d[-6:-2])[0]\nd[at:at+46] = b'x' * 46\nopen(sys.argv[1], 'wb').write(d)\n",
        true},
    {"end_record_alone", "import sys\nopen(sys.argv[1], 'wb').write(b'PK\\x05\\x06' + b'\\0' * 8 + b'\\x10\\0\\0\\0' + b'\\0' * 6)\n", false},
    {"text", "import sys\nopen(sys.argv[1], 'w').write('not a zip at all')\n", false},
    {"truncated", "import sys, zipfile, io\nb = io.BytesIO()\nz = zipfile.ZipFile(b, 'w')\nz.writestr('a.txt', 'a' * 1000)\nz.close()\n"
        "open(sys.argv[1], 'wb').write(b.getvalue()[:-30])\n", false},
};

class ZipCheckTest : public ArchiveFixture, public ::testing::WithParamInterface<CheckCase> {};

} // namespace

TEST_P(ZipCheckTest, TellsAZipByItsShape)
{
    const CheckCase& c = GetParam();
    writeFile(QStringLiteral("writer.py"), c.script);
    ASSERT_EQ(run(QStringLiteral("python3"), {path(QStringLiteral("writer.py")), path(QStringLiteral("x.zip"))}), 0);
    cUnZip zip;
    EXPECT_EQ(zip.CheckArchive(path(QStringLiteral("x.zip"))), c.zip);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZipCheckTest, ::testing::ValuesIn(checkCases),
    [](const auto& info) { return std::string(info.param.name); });
