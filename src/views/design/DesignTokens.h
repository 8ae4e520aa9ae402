#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace tarnova {

// The colour tokens of every view: nine fixed, the rest with a light and a
// dark variant.
enum class ColorToken {
    fixedCream,
    fixedInk,
    fixedInkAlias,
    fixedTerracotta,
    fixedTerracottaDeep,
    fixedSand,
    fixedSage,
    fixedAmber,
    fixedLavender,
    backdropStart,
    backdropMiddle,
    backdropEnd,
    panelSurface,
    cardSurface,
    sheetSurface,
    statusBarSurface,
    whiteOverlay50,
    whiteOverlay55,
    whiteOverlay75,
    whiteOverlay90,
    ink,
    inkMuted,
    inkSoft,
    inkFaint,
    inkFainter,
    accent,
    accentFill,
    accentStroke,
    accentText,
    // The fill of a button that answers Return, under surfaceSolid text.
    accentFilled,
    amberFill,
    amberStroke,
    amberText,
    sageFill,
    sageStroke,
    sageText,
    surfaceSolid,
    badgeText,
    backdropGlowTerracotta,
    backdropGlowAmber,
    backdropGlowSage,
    halftoneDot,
    shadow,
    shadowStrong,
};

inline constexpr int colorTokenCount = static_cast<int>(ColorToken::shadowStrong) + 1;

// One sRGB variant: the hex bytes and the alpha.
struct ColorVariant {
    quint32 rgb = 0;
    double alpha = 1.0;

    QColor toColor() const;
    bool operator==(const ColorVariant&) const = default;
};

struct ColorTokenValue {
    const char* name;
    ColorVariant light;
    ColorVariant dark;
    bool isFixed() const { return light == dark; }
};

const ColorTokenValue& colorTokenValue(ColorToken token);
// The variant for the appearance in effect.
QColor resolvedColor(ColorToken token, bool dark);

// WCAG 2 relative luminance of an opaque colour, and the contrast ratio of
// two opaque colours (1 to 21).
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& first, const QColor& second);
// What shows where `top`, with its alpha, is painted over the opaque `bottom`.
QColor composited(const QColor& top, const QColor& bottom);

// The font tokens; they do not follow the catalogue text scale.
enum class FontToken {
    baloo28Heavy,
    baloo16Heavy,
    baloo18Heavy,
    nunito13Heavy,
    nunito11_5Semibold,
    nunito12_5Semibold,
    nunito13Semibold,
    nunito13HeavyAlt,
    nunito11Semibold,
    nunito13SemiboldAlt,
    nunito12Heavy,
    nunito10Semibold,
    nunito9Semibold,
    nunito10Heavy,
    nunito9Heavy,
    mono10_5,
};

inline constexpr int fontTokenCount = static_cast<int>(FontToken::mono10_5) + 1;

inline const QString balooFamily = QStringLiteral("Baloo 2");
inline const QString nunitoFamily = QStringLiteral("Nunito");
inline const QString monoFamily = QStringLiteral("JetBrains Mono");

struct FontTokenValue {
    const char* name;
    QString family;
    // In points of the design, one logical pixel each.
    double size;
    QFont::Weight weight;
};

const FontTokenValue& fontTokenValue(FontToken token);
// A font of a bundled family at a design size in logical pixels. Qt sizes
// fractional fonts in typographic points, so the size is converted with the
// screen's logical resolution.
QFont designFont(const QString& family, double size, QFont::Weight weight);
QFont designFont(FontToken token);

// The width of the catalogue grid for the available width: at most four
// columns of 280 with gaps of 14, never wider than what is available (capped at 1086).
double catalogGridWidth(double availableWidth);

} // namespace tarnova
