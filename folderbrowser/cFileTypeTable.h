#pragma once

#include <QString>

// Extensions by file-type name (the name the folder view shows in its Type column), so that a name
// shown without its extension can be turned back into the real file name. One table for every
// panel of the process, filled once from the MIME database.
class cFileTypeTable {
public:
    // Fills the table when it is empty: every extension the MIME database knows, in the database's
    // order, under the type name the shell gives a file with that extension.
    static void Load();
    static bool IsLoaded();
    static void Clear();
    // The extensions of a type name, each with its "." and followed by "\r\n"; "" for none.
    static QString Extensions(const QString& typeName);
    // Gives a shown name back its extension: unchanged when the type text is empty or the folder
    // type, when the file of that name already has that type, or when no extension of the type names
    // an existing file; otherwise the first such extension in the table is appended. Answers name.
    static QString CompleteName(const QString& folder, QString& name, const QString& typeText);
};
