#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <optional>

namespace tarnova {

// What the scan takes from the "INSTALL_RECEIPT.json" Homebrew leaves in a
// cask's Caskroom folder.
struct InstallReceipt {
    // The application bundles as named on disk after installation, in receipt order.
    QStringList appBundleNames;
    // The receipt's "time": the last installation or upgrade.
    std::optional<QDateTime> lastUpdatedAt;

    bool operator==(const InstallReceipt&) const = default;

    // Far beyond any receipt Homebrew writes (a few kilobytes); a larger
    // file is skipped unread.
    static constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

    // Reads a receipt file's bytes. Throws CocoaError: propertyListReadCorrupt
    // when they are not JSON, fileReadCorruptFile when the top level is not an
    // object. Anything else unexpected only gives fewer names or no date.
    static InstallReceipt fromData(const QByteArray& data);
};

} // namespace tarnova
