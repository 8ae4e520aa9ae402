/*
 * Holds the colour and font tables of the design and the calculations on them. A token is the
 * index of its row: resolvedColor picks the light or dark variant of a colour row and turns it
 * into a QColor, and designFont turns a font row into a QFont sized for the primary screen. The
 * luminance, contrast and compositing functions work on any QColor, and catalogGridWidth is plain
 * arithmetic on a width.
 */
#include "DesignTokens.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnova {

namespace {

constexpr ColorVariant v(quint32 rgb, double alpha = 1.0) { return ColorVariant{rgb, alpha}; }

using T = ColorToken;

// Rows must stand in the order of ColorToken, because the lookup uses the enumerator as the index
// and never compares names. A surplus row does not compile, but a forgotten one does: the rows
// after it shift by one and the last is left with a null name.
const std::array<ColorTokenValue, colorTokenCount> colorTable = {{
    {"fixedCream", v(0xF6E9CB), v(0xF6E9CB)},
    {"fixedInk", v(0x33304A), v(0x33304A)},
    {"fixedInkAlias", v(0x33304A), v(0x33304A)},
    {"fixedTerracotta", v(0xC8674A), v(0xC8674A)},
    {"fixedTerracottaDeep", v(0xA94F36), v(0xA94F36)},
    {"fixedSand", v(0xF0D59A), v(0xF0D59A)},
    {"fixedSage", v(0x6FA287), v(0x6FA287)},
    {"fixedAmber", v(0xD99A4E), v(0xD99A4E)},
    {"fixedLavender", v(0x8D87A0), v(0x8D87A0)},
    {"backdropStart", v(0xF2E2BD), v(0x232030)},
    {"backdropMiddle", v(0xF8EED8), v(0x2E2A40)},
    {"backdropEnd", v(0xF3E6C6), v(0x262234)},
    {"panelSurface", v(0xFDF6E4, 0.82), v(0x353147, 0.85)},
    {"cardSurface", v(0xFDF6E4, 0.80), v(0x353147, 0.85)},
    {"sheetSurface", v(0xFDF6E4, 0.78), v(0x3A3450, 0.85)},
    {"statusBarSurface", v(0xEFDCB2, 0.85), v(0x242132, 0.90)},
    {"whiteOverlay50", v(0xFFFFFF, 0.50), v(0xFFFFFF, 0.08)},
    {"whiteOverlay55", v(0xFFFFFF, 0.55), v(0xFFFFFF, 0.12)},
    {"whiteOverlay75", v(0xFFFFFF, 0.75), v(0xFFFFFF, 0.14)},
    {"whiteOverlay90", v(0xFFFFFF, 0.90), v(0xFFFFFF, 0.22)},
    {"ink", v(0x33304A), v(0xF6E9CB)},
    {"inkMuted", v(0x564F42), v(0xD3CFDD)},
    {"inkSoft", v(0x524C3E), v(0xD7D3E1)},
    {"inkFaint", v(0x5B5038), v(0xCECCD7)},
    {"inkFainter", v(0x5E5133), v(0xCECBD7)},
    {"accent", v(0xC8674A), v(0xE0876A)},
    {"accentFill", v(0xC8674A, 0.22), v(0xE0876A, 0.16)},
    {"accentStroke", v(0xC8674A, 0.55), v(0xE0876A, 0.45)},
    {"accentText", v(0x823E24), v(0xF5C3B0)},
    {"accentFilled", v(0xA94F36), v(0xE0876A)},
    {"amberFill", v(0xD99A4E, 0.28), v(0xE2AB60, 0.18)},
    {"amberStroke", v(0xD99A4E, 0.60), v(0xE2AB60, 0.50)},
    {"amberText", v(0x704915), v(0xEEC893)},
    {"sageFill", v(0x6FA287, 0.25), v(0x6FA287, 0.20)},
    {"sageStroke", v(0x6FA287, 0.60), v(0x6FA287, 0.50)},
    {"sageText", v(0x325945), v(0xB0D6C2)},
    {"surfaceSolid", v(0xFDF6E4), v(0x2B2838)},
    {"badgeText", v(0x704915), v(0xEEC893)},
    {"backdropGlowTerracotta", v(0xC8674A, 0.23), v(0xC8674A, 0.14)},
    {"backdropGlowAmber", v(0xD99A4E, 0.24), v(0xD99A4E, 0.11)},
    {"backdropGlowSage", v(0x6FA287, 0.21), v(0x6FA287, 0.10)},
    {"halftoneDot", v(0x33304A, 0.05), v(0xF6E9CB, 0.045)},
    {"shadow", v(0x33304A, 0.10), v(0x000000, 0.28)},
    {"shadowStrong", v(0x33304A, 0.12), v(0x000000, 0.35)},
}};

// Rows follow the order of FontToken, under the same rule as the colour table.
const std::array<FontTokenValue, fontTokenCount> fontTable = {{
    {"baloo28Heavy", balooFamily, 28, QFont::ExtraBold},
    {"baloo16Heavy", balooFamily, 16, QFont::ExtraBold},
    {"baloo18Heavy", balooFamily, 18, QFont::ExtraBold},
    {"nunito13Heavy", nunitoFamily, 13, QFont::ExtraBold},
    {"nunito11_5Semibold", nunitoFamily, 11.5, QFont::DemiBold},
    {"nunito12_5Semibold", nunitoFamily, 12.5, QFont::DemiBold},
    {"nunito13Semibold", nunitoFamily, 13, QFont::DemiBold},
    {"nunito13HeavyAlt", nunitoFamily, 13, QFont::ExtraBold},
    {"nunito11Semibold", nunitoFamily, 11, QFont::DemiBold},
    {"nunito13SemiboldAlt", nunitoFamily, 13, QFont::DemiBold},
    {"nunito12Heavy", nunitoFamily, 12, QFont::ExtraBold},
    {"nunito10Semibold", nunitoFamily, 10, QFont::DemiBold},
    {"nunito9Semibold", nunitoFamily, 9, QFont::DemiBold},
    {"nunito10Heavy", nunitoFamily, 10, QFont::ExtraBold},
    {"nunito9Heavy", nunitoFamily, 9, QFont::ExtraBold},
    {"mono10_5", monoFamily, 10.5, QFont::Normal},
}};

// Without a primary screen, 96 stands in, so a font can still be sized.
double logicalDotsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

// Takes red from the high byte, then green, then blue: 0xC8674A gives 200, 103 and 74, each
// divided by 255.
QColor ColorVariant::toColor() const
{
    return QColor::fromRgbF(static_cast<float>(((rgb >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((rgb >> 8) & 0xFF) / 255.0), static_cast<float>((rgb & 0xFF) / 255.0),
                            static_cast<float>(alpha));
}

const ColorTokenValue& colorTokenValue(ColorToken token)
{
    return colorTable[static_cast<size_t>(token)];
}

// Undoes the sRGB transfer curve for each channel before weighting, as the weights hold for linear
// light only. Alpha is ignored, so a translucent colour has to go through composited() first.
double relativeLuminance(const QColor& color)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Dividing the lighter by the darker makes the order of the arguments irrelevant. Black and white
// give 1.05 / 0.05 = 21, and equal colours give 1.
double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first), b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Mixes the encoded channels, not linear light. White at alpha 0.5 over black gives 0.5 in each
// channel, and the result is opaque.
QColor composited(const QColor& top, const QColor& bottom)
{
    const float alpha = top.alphaF();
    const auto mix = [alpha](float up, float down) { return up * alpha + down * (1 - alpha); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QColor resolvedColor(ColorToken token, bool dark)
{
    const ColorTokenValue& value = colorTokenValue(token);
    return (dark ? value.dark : value.light).toColor();
}

const FontTokenValue& fontTokenValue(FontToken token)
{
    return fontTable[static_cast<size_t>(token)];
}

// Qt multiplies points by the resolution over 72, so the inverse here lands on the design size: 12
// at 96 dots per inch becomes 9 points, which Qt draws as 12 logical pixels. The screen is read at
// each call, so a font made earlier keeps its old size if the resolution changes.
QFont designFont(const QString& family, double size, QFont::Weight weight)
{
    QFont font(family);
    font.setPointSizeF(size * 72.0 / logicalDotsPerInch());
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont designFont(FontToken token)
{
    const FontTokenValue& value = fontTokenValue(token);
    return designFont(value.family, value.size, value.weight);
}

// The stride of 264 is smaller than a full column and gap (294), so a further column is counted
// while columns would still be narrower than 280. A width of 600 gives 2 columns and 574; 530 also
// gives 2, but the result is cut to 530.
double catalogGridWidth(double availableWidth)
{
    constexpr double maximumWidth = 1086, columnStride = 264, gap = 14, column = 280;
    const double width = std::max(0.0, std::min(availableWidth, maximumWidth));
    // The lower bound keeps one column even for no width; the final minimum then returns 0.
    const int columns = std::clamp(static_cast<int>(std::floor((width + gap) / columnStride)), 1, 4);
    return std::min((columns - 1) * gap + columns * column, width);
}

} // namespace tarnova
