// glib first: its "signals" members must not meet Qt's keyword macro.
#include <libgcab.h>

#include "platform/archivers/cab32/CabWriter.h"

#include "platform/archivers/ArchiverApi.h"

#include <QFile>
#include <QSet>

#include <memory>
#include <optional>

namespace arckit {
namespace {

// Lets unique_ptr own a GObject reference and drop it with g_object_unref.
template <typename T> struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// The cabinet there now with its members' data read into memory: an empty one when there is
// none, nullopt when it cannot be read.
std::optional<GPtr<GCabCabinet>> readOld(const QString& archive)
{
    // A missing archive gives an empty cabinet, so adding creates a new file.
    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    if (!QFile::exists(archive))
        return cabinet;
    GPtr<GFile> file(g_file_new_for_path(QFile::encodeName(archive).constData()));
    GError* error = nullptr;
    GPtr<GFileInputStream> in(g_file_read(file.get(), nullptr, &error));
    // Members are pulled into memory now, before the file is replaced, so they can be written
    // again. Any failure to open, load or extract gives nullopt, which writeCabinet reports as
    // BrokenHeader.
    const bool read = in && gcab_cabinet_load(cabinet.get(), G_INPUT_STREAM(in.get()), nullptr, &error)
        && gcab_cabinet_extract_simple(cabinet.get(), nullptr, nullptr, nullptr, nullptr, &error);
    g_clear_error(&error);
    if (!read)
        return std::nullopt;
    return cabinet;
}

// Adding keeps the members already there, but for those the new files replace.
bool keepOld(GCabCabinet* old, GCabFolder* folder, const QSet<QByteArray>& replaced)
{
    GPtrArray* folders = gcab_cabinet_get_folders(old);
    for (guint i = 0; i < folders->len; ++i) {
        // g_slist_free releases only the list, not the files it points to.
        GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
        bool kept = true;
        for (GSList* at = files; at && kept; at = at->next) {
            GCabFile* file = GCAB_FILE(at->data);
            // Old names are compared in their stored form with "\", the same form writeCabinet
            // gives to the names of the new files.
            if (!replaced.contains(gcab_file_get_name(file)))
                kept = gcab_folder_add_file(folder, file, FALSE, nullptr, nullptr);
        }
        g_slist_free(files);
        if (!kept)
            return false;
    }
    return true;
}

} // namespace

int writeCabinet(const QString& archive, const QList<PackItem>& items, bool mszip, bool keepFolders)
{
    // An existing cabinet that cannot be read stops the command before anything is written.
    auto old = readOld(archive);
    if (!old)
        return arcerr::BrokenHeader;
    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GPtr<GCabFolder> folder(gcab_folder_new(mszip ? GCAB_COMPRESSION_MSZIP : GCAB_COMPRESSION_NONE));
    QSet<QByteArray> added;
    for (const PackItem& item : items) {
        if (item.folder)
            continue;
        QByteArray name = item.member;
        // "docs/a.txt" becomes "a.txt"; a name with no "/" gives lastIndexOf -1, so mid(0) keeps
        // it whole.
        if (!keepFolders)
            name = name.mid(name.lastIndexOf('/') + 1);
        // For example, "docs/a.txt" is stored as "docs\a.txt".
        name.replace('/', '\\');
        GPtr<GFile> source(g_file_new_for_path(QFile::encodeName(item.path).constData()));
        GPtr<GCabFile> file(gcab_file_new_with_file(name.constData(), source.get()));
        GError* error = nullptr;
        if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &error)) {
            g_clear_error(&error);
            return arcerr::NotFound;
        }
        // Names added here drop old members of the same name in keepOld.
        added.insert(name);
    }
    // A list with only folders, or no items at all, adds nothing.
    if (added.isEmpty())
        return arcerr::NameRequired;
    // New files come first in the single folder, then the old members that are kept.
    if (!keepOld(old->get(), folder.get(), added))
        return arcerr::WriteBack;
    GError* error = nullptr;
    if (!gcab_cabinet_add_folder(cabinet.get(), folder.get(), &error)) {
        g_clear_error(&error);
        return arcerr::WriteBack;
    }
    // The new cabinet replaces the old one only once it is complete.
    GPtr<GFile> target(g_file_new_for_path(QFile::encodeName(archive).constData()));
    GPtr<GFileOutputStream> out(g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error));
    if (!out) {
        g_clear_error(&error);
        return arcerr::TempFile;
    }
    const bool written = gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(out.get()), nullptr, nullptr, nullptr, &error);
    g_clear_error(&error);
    if (!written) {
        GCancellable* cancel = g_cancellable_new();
        // Closing with an already-cancelled cancellable abandons the replacement, so a cabinet
        // that is only partly written never takes the old file's place.
        g_cancellable_cancel(cancel);
        g_output_stream_close(G_OUTPUT_STREAM(out.get()), cancel, nullptr);
        g_object_unref(cancel);
        return arcerr::WriteBack;
    }
    // 0 is arcerr::Ok; only a successful close puts the new file in place.
    return g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, nullptr) ? 0 : arcerr::WriteBack;
}

} // namespace arckit
