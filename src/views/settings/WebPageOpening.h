#pragma once

#include <QUrl>

namespace tarnova {

// Shows a web page in the user's browser.
class WebPageOpening {
public:
    virtual ~WebPageOpening() = default;
    virtual void openWebPage(const QUrl& address) = 0;
};

// Hands the address to the desktop's default browser.
class SystemWebPageOpener final : public WebPageOpening {
public:
    void openWebPage(const QUrl& address) override;
};

} // namespace tarnova
