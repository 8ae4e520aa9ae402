/*
 * Loads the bundled font files into Qt's font database, then builds one font for each token, in
 * that order, so that the families are there when the fonts are used.
 */
#include "Fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

namespace tarnova {

void registerBundledFonts(const QString& directory)
{
    static QSet<QString> registered;
    const QDir folder(directory);
    for (const char* name : {"Baloo2", "Nunito", "JetBrainsMono"}) {
        const QStringList files =
            folder.entryList({QLatin1String(name) + QLatin1String("-*.ttf")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString path = folder.absoluteFilePath(file);
            if (registered.contains(path))
                continue;
            // Only a path that loaded is remembered, so a failed file is tried again on the next
            // call.
            if (QFontDatabase::addApplicationFont(path) >= 0)
                registered.insert(path);
        }
    }
}

Fonts::Fonts(QObject* parent) : QObject(parent)
{
    registerBundledFonts();
    for (int i = 0; i < fontTokenCount; ++i)
        fonts_[static_cast<size_t>(i)] = designFont(static_cast<FontToken>(i));
}

Fonts* Fonts::create(QQmlEngine*, QJSEngine*)
{
    return new Fonts();
}

// A base size of 12 at scale 1.5 asks for 18.
QFont Fonts::catalogFont(const QString& family, qreal baseSize, int weight, qreal scale) const
{
    return designFont(family, baseSize * scale, static_cast<QFont::Weight>(weight));
}

} // namespace tarnova
