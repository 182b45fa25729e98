// Every window of the archiver takes the component font the program handed over.
#include "archiver/ArcConfig.h"
#include "archiver/fArcUnPack.h"
#include "archiver/fSelect.h"

#include "archiver/engine/ArchiverSetup.h"
#include "archiver/engine/cArchiveSession.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(ArchiverWindowsFont, EveryWindowTakesTheComponentFont)
{
    qputenv("DUOPANE_NO_WEB_ENGINE", "1");
    ArchiverSetup setup;
    setup.fontName = QStringLiteral("DejaVu Serif");
    cArchiveSession session;
    // Each case builds one dialog from the same setup and names its OK button. The spelling
    // differs per dialog (cmdOK or cmdOk).
    const struct {
        const char* window;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* button;
    } cases[] = {
        {"fArcUnPack", [&] { return std::make_unique<fArcUnPack>(session, setup.fontName); }, "cmdOK"},
        {"fConfig", [&] { return std::make_unique<arcvault::fConfig>(setup); }, "cmdOK"},
        {"fSelect", [&] { return std::make_unique<fSelect>(QDir::homePath(), nullptr, setup.fontName); }, "cmdOk"},
    };
    for (const auto& c : cases) {
        // Each dialog is destroyed at the end of its pass, so only one exists at a time.
        const std::unique_ptr<QDialog> window = c.make();
        auto* button = window->findChild<QPushButton*>(QLatin1String(c.button));
        ASSERT_TRUE(button) << c.window;
        // fConfig gets the whole setup while the others are handed only the font name. Each must
        // apply that family to its button.
        EXPECT_EQ(button->font().family(), QStringLiteral("DejaVu Serif")) << c.window;
    }
}

} // namespace
