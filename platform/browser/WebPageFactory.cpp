#include "platform/browser/WebPageFactory.h"

#include "platform/browser/TextPage.h"
#include "platform/core/SystemFolders.h"

#include <QLibrary>

namespace platform {

namespace {

using CreateFunction = WebPage* (*)(QWidget*);

CreateFunction engineFactory()
{
    static CreateFunction factory = [] {
        if (qEnvironmentVariableIsSet("DUOPANE_NO_WEB_ENGINE"))
            return CreateFunction(nullptr);
        QLibrary module(SystemFolder() + QStringLiteral("libduopane-webpage.so"));
        module.setLoadHints(QLibrary::PreventUnloadHint);
        return reinterpret_cast<CreateFunction>(module.resolve("duopaneCreateWebPage"));
    }();
    return factory;
}

bool s_loaded = false;

} // namespace

WebPage* CreateWebPage(QWidget* parent)
{
    if (CreateFunction factory = engineFactory()) {
        s_loaded = true;
        return factory(parent);
    }
    return new TextPage(parent);
}

bool WebEngineLoaded()
{
    return s_loaded;
}

} // namespace platform
