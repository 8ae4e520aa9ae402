/*
 * Maps the theme and text size choices to the texts they are stored under and back, and derives
 * from them a title, a preview address and a scale factor. The reverse lookups compare against the
 * forward mapping, so each stored text is written in one place only.
 */
#include "AppTheme.h"

#include "support/Localizable.h"

#include <QFile>

namespace tarnova {

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::system: return QStringLiteral("System");
    case AppTheme::light: return QStringLiteral("Light");
    case AppTheme::dark: return QStringLiteral("Dark");
    }
    return {};
}

std::optional<AppTheme> appThemeFromRaw(QStringView raw)
{
    // The comparison is case-sensitive: "Dark" is found, "dark" is not.
    for (AppTheme theme : allAppThemes)
        if (raw == rawValue(theme))
            return theme;
    return std::nullopt;
}

QString title(AppTheme theme)
{
    return localized(rawValue(theme));
}

QUrl previewImage(AppTheme theme)
{
    const QString path = QStringLiteral(":/tarnova/images/ThemePreview-%1.png").arg(rawValue(theme).toLower());
    if (!QFile::exists(path))
        return {};
    // QFile wants the path with a leading ":/", a URL the "qrc:/" scheme. Prefixing "qrc" turns
    // one into the other, as in "qrc:/tarnova/images/ThemePreview-dark.png".
    return QUrl(QStringLiteral("qrc") + path);
}

QString rawValue(CatalogTextSize size)
{
    switch (size) {
    case CatalogTextSize::standard: return QStringLiteral("standard");
    case CatalogTextSize::larger: return QStringLiteral("larger");
    case CatalogTextSize::largest: return QStringLiteral("largest");
    }
    return {};
}

std::optional<CatalogTextSize> catalogTextSizeFromRaw(QStringView raw)
{
    for (CatalogTextSize size : allCatalogTextSizes)
        if (raw == rawValue(size))
            return size;
    return std::nullopt;
}

double scale(CatalogTextSize size)
{
    switch (size) {
    case CatalogTextSize::standard: return 1.0;
    case CatalogTextSize::larger: return 1.1;
    case CatalogTextSize::largest: return 1.2;
    }
    return 1.0;
}

} // namespace tarnova
