#pragma once

class QWidget;

namespace platform {

class WebPage;

// Makes a page view: the web engine's when its module loads, else the plain text one.
WebPage* CreateWebPage(QWidget* parent);
// True once the web engine module has been loaded into the process.
bool WebEngineLoaded();

} // namespace platform
