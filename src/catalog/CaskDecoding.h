#pragma once

#include "Cask.h"
#include "CaskAnalytics.h"

#include <QByteArray>

namespace tarnova {

// Readers of the Homebrew JSON API documents. Every object key is converted
// from snake_case to lowerCamelCase before lookup. A document decodes whole
// or not at all: each reader throws DecodingError and never returns part of
// a document; a document cut off early throws DecodingError::truncatedJSON().

// "full_token" gives "fullToken"; a key without "_" between other characters
// stays as it is, and leading and trailing underscores stay in place.
QString convertFromSnakeCase(const QString& key);

// The cask catalogue, a JSON array of cask objects, in array order. The
// cask objects are read strictly, their artifact elements leniently.
// A buffer moved in is read where it lies; a shared one is copied first.
QList<Cask> decodeCaskCatalogue(QByteArray json);

// The install-count document of one period.
CaskAnalyticsResponse decodeCaskAnalytics(QByteArray json);

} // namespace tarnova
