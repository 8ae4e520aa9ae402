#pragma once

#include "Cask.h"
#include "CaskAnalytics.h"

#include <QByteArray>

#include <memory>

class QIODevice;

namespace tarnova {

// Readers of the Homebrew JSON API documents. Every object key is converted
// from snake_case to lowerCamelCase before lookup. A document decodes whole
// or not at all: each reader throws DecodingError and never returns part of
// a document; a document cut off early throws DecodingError::truncatedJSON().

// The room the decoders need after a document, to pad it in place.
inline constexpr qsizetype decodingPadding = 64;

// "full_token" gives "fullToken"; a key without "_" between other characters
// stays as it is, and leading and trailing underscores stay in place.
QString convertFromSnakeCase(const QString& key);

// Decodes the API documents with a parser whose buffers it keeps from one
// document to the next (about 30 MB after a full catalogue), so that a
// document no larger than the last one parses into memory it already has.
// Parsing runs on the best simdjson kernel the processor has, chosen at run
// time. One thread at a time may use it.
class CaskDocumentDecoder {
public:
    CaskDocumentDecoder();
    ~CaskDocumentDecoder();
    CaskDocumentDecoder(const CaskDocumentDecoder&) = delete;
    CaskDocumentDecoder& operator=(const CaskDocumentDecoder&) = delete;

    // Each reads json where it lies: the padding the parser needs is appended
    // for the decode and taken off after, so that a buffer with that much room
    // at its end and no other owner is never copied (readForDecoding gives
    // one). The buffer stays the caller's, to free once the result is out.

    // The cask catalogue, a JSON array of cask objects, in array order. The
    // cask objects are read strictly, their artifact elements leniently.
    QList<Cask> decodeCaskCatalogue(QByteArray& json);
    // The install-count document of one period.
    CaskAnalyticsResponse decodeCaskAnalytics(QByteArray& json);

    // Gives back the parser's buffers when they have grown beyond what a
    // count document needs; the next larger document grows them again.
    void releaseLargeBuffers();
    // The largest document, in bytes, the parser holds room for now.
    size_t bufferCapacity() const;

    // The name of the simdjson kernel that parses ("icelake", "haswell",
    // "westmere", "arm64", "fallback"...).
    static QString kernel();

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

// One-off decodes, each with a parser of its own.
QList<Cask> decodeCaskCatalogue(QByteArray json);
CaskAnalyticsResponse decodeCaskAnalytics(QByteArray json);

// What the device holds, read with room left after it for the padding the
// decoders append, so that appending it never moves the body.
QByteArray readForDecoding(QIODevice& device);

} // namespace tarnova
