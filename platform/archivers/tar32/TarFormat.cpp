/*
 * Reads the tar family through libarchive and packs tar, tar.gz, tar.xz or tar.zst through
 * LibarchiveWriter. run checks tar's key letters, allows exactly one of x, t and c, and sends c to
 * create, t to extract with no target, and x to extractTo. create picks the compressor from the
 * archive's name and turns the 0 to 9 level into that compressor's option. enableFormats also goes
 * to the writer as its reader setup.
 */
#include "platform/archivers/tar32/TarFormat.h"

#include "platform/archivers/kit/LibarchiveWriter.h"

#include <QRegularExpression>

#include <archive.h>

namespace arckit {

void TarFormat::enableFormats(struct archive* reader) const
{
    archive_read_support_format_tar(reader);
    archive_read_support_format_gnutar(reader);
    archive_read_support_format_cpio(reader);
    archive_read_support_format_ar(reader);
    archive_read_support_format_xar(reader);
    // The raw format lets a compressed single file open as one member; readsOwnKind then turns
    // away the cases that are not ours.
    archive_read_support_format_raw(reader);
    archive_read_support_filter_gzip(reader);
    archive_read_support_filter_bzip2(reader);
    archive_read_support_filter_compress(reader);
    archive_read_support_filter_xz(reader);
    archive_read_support_filter_lzma(reader);
    archive_read_support_filter_zstd(reader);
    archive_read_support_filter_lz4(reader);
    archive_read_support_filter_lzip(reader);
    archive_read_support_filter_rpm(reader);
}

bool TarFormat::readsOwnKind(struct archive* reader, const QString& archive) const
{
    // Any recognised format other than raw is one of ours.
    if (archive_format(reader) != ARCHIVE_FORMAT_RAW)
        return true;
    static const QRegularExpression tarName(QStringLiteral("\\.(tar\\.[^.]+|tgz|tbz2?|taz|txz|tzst|tlz)$"),
        QRegularExpression::CaseInsensitiveOption);
    // libarchive counts the final pass-through stage as a filter, so a plain file has 1 and a
    // compressed one at least 2. "notes.txt.gz" is gzip plus none, 2 filters, with no tar name, so
    // it is accepted. A "backup.tar.gz" that only reads as raw is refused, because its inside is
    // no tar.
    return archive_filter_count(reader) >= 2 && !tarName.match(archive).hasMatch();
}

namespace {

enum class Packed { Tar, Gzip, Xz, Zstd };

// Chosen by suffix, ignoring case. Any other name, ".tar.bz2" among them, packs an uncompressed
// tar.
Packed packedByName(const QString& archive)
{
    const QString name = archive.toLower();
    if (name.endsWith(QLatin1String(".xz")) || name.endsWith(QLatin1String(".txz")))
        return Packed::Xz;
    if (name.endsWith(QLatin1String(".zst")) || name.endsWith(QLatin1String(".tzst")))
        return Packed::Zstd;
    if (name.endsWith(QLatin1String(".gz")) || name.endsWith(QLatin1String(".tgz")))
        return Packed::Gzip;
    return Packed::Tar;
}

// The packing levels 0 to 9 in each compressor's own: xz's presets as they are, zstd's default
// (3) for the middle and its 19 for the top, gzip's levels with 0 as its fastest.
QByteArray levelOption(Packed packed, int level)
{
    // Indexed by the level, so the level must lie between 0 and 9; level 6 gives 3 and level 9
    // gives 19.
    static constexpr int zstdLevels[10] = {1, 1, 2, 3, 3, 3, 3, 9, 15, 19};
    switch (packed) {
    case Packed::Xz: return "xz:compression-level=" + QByteArray::number(level);
    case Packed::Zstd: return "zstd:compression-level=" + QByteArray::number(zstdLevels[level]);
    // gzip has no level 0, so 0 becomes 1.
    case Packed::Gzip: return "gzip:compression-level=" + QByteArray::number(std::max(level, 1));
    case Packed::Tar: return {};
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace

int TarFormat::create(const QString& archive, const ArcTargetAndSpecs& rest, const PackOptions& options,
    ArcOutput& output)
{
    const int level = options.level;
    // A broken list file is reported before anything is opened or written.
    if (rest.listFileError)
        return arcerr::ListFile;
    const Packed packed = packedByName(archive);
    const auto configure = [packed, level](struct archive* writer) {
        archive_write_set_format_pax_restricted(writer);
        const int filter = packed == Packed::Xz ? archive_write_add_filter_xz(writer)
            : packed == Packed::Zstd           ? archive_write_add_filter_zstd(writer)
            : packed == Packed::Gzip           ? archive_write_add_filter_gzip(writer)
                                               : archive_write_add_filter_none(writer);
        const QByteArray option = levelOption(packed, level);
        // Fails when the filter cannot be added or the level option is refused; an uncompressed
        // tar has no option to set.
        return filter == ARCHIVE_OK && (option.isEmpty() || archive_write_set_options(writer, option) == ARCHIVE_OK);
    };
    const auto enableOld = [this](struct archive* reader) { enableFormats(reader); };
    // Leaves the archive being written out of its own contents when it lies inside the packed
    // tree.
    const auto items = withoutArchive(collectPackItems(rest.target, rest.specs, options.recurse, options.hidden), archive);
    return LibarchiveWriter(configure, enableOld).write(archive, items, output);
}

int TarFormat::run(const QByteArray& command, ArcOutput& output)
{
    const ArcCommandLine line = ArcCommandLine::parse(command);
    if (line.words().size() < 2)
        return arcerr::IllegalCommand;
    QString keys = line.words().first();
    // A leading dash is optional, so "-xvf" and "xvf" are the same.
    if (keys.startsWith(QLatin1Char('-')))
        keys.remove(0, 1);
    for (const QChar key : keys)
        if (!QStringLiteral("xtcvfoap").contains(key))
            return arcerr::IllegalCommand;
    // Exactly one action letter: "xtf" counts 2 and "vf" counts 0, and both are refused.
    const int actions = int(keys.contains(u'x')) + int(keys.contains(u't')) + int(keys.contains(u'c'));
    if (actions != 1)
        return arcerr::IllegalCommand;
    const QString archive = line.words().at(1);
    const ArcTargetAndSpecs rest = splitTargetAndSpecs(line.words().mid(2));
    if (keys.contains(u'c')) {
        const auto options = PackOptions::of(line);
        // A tar keeps no password.
        return options && !options->password ? create(archive, rest, *options, output) : arcerr::IllegalCommand;
    }
    // Switches are allowed only when packing.
    if (!line.switches().isEmpty())
        return arcerr::IllegalCommand;
    if (keys.contains(u't'))
        return extract(archive, ArcSelection(rest.specs), nullptr, output);
    // Folders are kept (the flag that e sets in the other formats is false), and o turns on
    // overwriting.
    return extractTo(archive, rest, {false, keys.contains(QLatin1Char('o'))}, output);
}

} // namespace arckit
