#include "tests/support/TempFolder.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace duopane::test {

TempFolder::~TempFolder()
{
    // std::filesystem works on the names' bytes.
    std::error_code ignored;
    if (isValid())
        std::filesystem::remove_all(QFile::encodeName(path()).toStdString(), ignored);
}

} // namespace duopane::test
