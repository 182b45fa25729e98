#pragma once

// The numbers of common::Error a search refuses to start with; the window words each one under
// the box it is about.
namespace FindError {
enum : int {
    NoFolder = 1,       // "Search in" is empty
    MissingFolder,      // detail: the folder
    UnclosedClass,      // detail: the pattern with its unclosed "["
    EmptyPattern,       // detail: the pattern ("!" with nothing after it)
    BadNamesRegex,      // detail: the compiler's message and the offset ("missing ) at 7")
    BadTextRegex,
    SizeRange,          // the least size is above the most
    DateRange,          // "after" is later than "before"
};

// Which box an error belongs under.
enum class Field { Folders, Names, Text, Size, Dates };

inline Field FieldOf(int code)
{
    switch (code) {
    case UnclosedClass:
    case EmptyPattern:
    case BadNamesRegex: return Field::Names;
    case BadTextRegex: return Field::Text;
    case SizeRange: return Field::Size;
    case DateRange: return Field::Dates;
    default: return Field::Folders;
    }
}
} // namespace FindError
