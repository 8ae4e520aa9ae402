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

// An HTTP or HTTPS address with a host: the only kind of link the program
// hands to the browser, so that a configured address can never start a
// program or open a file.
bool isWebAddress(const QUrl& address);
// Opens the address when it is a web address; false, with nothing opened, otherwise.
bool openWebAddress(WebPageOpening& opener, const QUrl& address);

} // namespace tarnova
