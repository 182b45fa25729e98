/*
 * Creates page views, using the web engine module's creation function when it resolves and
 * TextPage otherwise. DUOPANE_NO_WEB_ENGINE forces the fallback.
 */
#include "platform/browser/WebPageFactory.h"

#include "platform/browser/TextPage.h"
#include "platform/core/ModuleFunction.h"

namespace platform {

namespace {

using CreateFunction = WebPage* (*)(QWidget*);

CreateFunction engineFactory()
{
    // A static local runs the lookup once, on the first call; a null result is cached too.
    static CreateFunction factory = [] {
        if (qEnvironmentVariableIsSet("DUOPANE_NO_WEB_ENGINE"))
            return CreateFunction(nullptr);
        return reinterpret_cast<CreateFunction>(ModuleFunction(QStringLiteral("libduopane-webpage.so"), "duopaneCreateWebPage"));
    }();
    return factory;
}

bool s_loaded = false;

} // namespace

WebPage* CreateWebPage(QWidget* parent)
{
    if (CreateFunction factory = engineFactory()) {
        // Set only when an engine page is actually made.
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
