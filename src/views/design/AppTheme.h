#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace tarnova {

// The appearance setting, stored by its raw value under "appTheme".
enum class AppTheme { system, light, dark };

inline constexpr AppTheme allAppThemes[] = {AppTheme::system, AppTheme::light, AppTheme::dark};

QString rawValue(AppTheme theme);
std::optional<AppTheme> appThemeFromRaw(QStringView raw);
// The localised title, keyed by the raw value.
QString title(AppTheme theme);
// The preview image "ThemePreview-<raw value in lower case>" among the
// resources, or an empty address when there is none.
QUrl previewImage(AppTheme theme);

// The catalogue text size, stored by its raw value under "catalogTextSize".
enum class CatalogTextSize { standard, larger, largest };

inline constexpr CatalogTextSize allCatalogTextSizes[] = {CatalogTextSize::standard, CatalogTextSize::larger,
                                                          CatalogTextSize::largest};

QString rawValue(CatalogTextSize size);
std::optional<CatalogTextSize> catalogTextSizeFromRaw(QStringView raw);
double scale(CatalogTextSize size);

} // namespace tarnova
