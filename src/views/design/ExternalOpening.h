#pragma once

#include <QUrl>

namespace tarnova {

// Whether an address may be handed to the browser: http and https only, so
// that no text from the catalogue can start another kind of handler.
bool isOpenableWebAddress(const QUrl& address);

// Whether the system has App Management settings to open (macOS only).
bool systemHasAppManagementSettings();

// Opens what lies outside the application: web pages and the system's
// App Management settings.
class ExternalOpening {
public:
    virtual ~ExternalOpening() = default;
    // Only called with an http or https address.
    virtual void openWebPage(const QUrl& address) = 0;
    virtual void openAppManagementSettings() = 0;
};

// The desktop's browser; the App Management list of the system settings
// where the system has one (macOS).
class SystemExternalOpener final : public ExternalOpening {
public:
    void openWebPage(const QUrl& address) override;
    void openAppManagementSettings() override;
};

} // namespace tarnova
