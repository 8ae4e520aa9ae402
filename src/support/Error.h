#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace tarnova {

// Base of every error the program throws, reports or shows. Errors carry a
// domain and code so that reports can group and filter them without knowing
// each concrete type.
class Error : public std::exception {
public:
    ~Error() override = default;

    // Unqualified name of the dynamic type, as reports name it ("HTTPError").
    virtual QString typeName() const = 0;
    // Module-qualified name ("Tarnova.HTTPError"); spans tag failures with it.
    virtual QString qualifiedTypeName() const { return QStringLiteral("Tarnova.") + typeName(); }
    virtual QString domain() const = 0;
    virtual qint64 code() const = 0;
    // The text a user may see; empty when the error has none of its own.
    virtual QString errorDescription() const { return {}; }
    virtual std::unique_ptr<Error> clone() const = 0;

    const char* what() const noexcept override;

private:
    mutable QByteArray whatStorage_;
};

// A cooperative cancellation of a task.
class CancellationError final : public Error {
public:
    QString typeName() const override { return QStringLiteral("CancellationError"); }
    QString qualifiedTypeName() const override { return QStringLiteral("Swift.CancellationError"); }
    QString domain() const override { return QStringLiteral("Swift.CancellationError"); }
    qint64 code() const override { return 1; }
    std::unique_ptr<Error> clone() const override { return std::make_unique<CancellationError>(*this); }
};

// Errors of the URL loading layer, with the conventional negative codes.
class URLError final : public Error {
public:
    enum Code : qint64 {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        dnsLookupFailed = -1006,
        httpTooManyRedirects = -1007,
        resourceUnavailable = -1008,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        userAuthenticationRequired = -1013,
        zeroByteResource = -1014,
        cannotDecodeRawData = -1015,
        cannotParseResponse = -1017,
        secureConnectionFailed = -1200,
        dataLengthExceedsMaximum = -1103,
    };

    explicit URLError(qint64 code, QString detail = {}) : code_(code), detail_(std::move(detail)) {}

    QString typeName() const override { return QStringLiteral("URLError"); }
    QString qualifiedTypeName() const override { return QStringLiteral("Foundation.URLError"); }
    QString domain() const override { return domainName(); }
    qint64 code() const override { return code_; }
    QString errorDescription() const override { return detail_; }
    std::unique_ptr<Error> clone() const override { return std::make_unique<URLError>(*this); }

    static QString domainName() { return QStringLiteral("NSURLErrorDomain"); }

private:
    qint64 code_;
    QString detail_;
};

// File-system and data errors of the platform's general error domain.
class CocoaError final : public Error {
public:
    enum Code : qint64 {
        fileNoSuchFile = 4,
        fileReadUnknown = 256,
        fileReadNoPermission = 257,
        fileReadCorruptFile = 259,
        fileReadNoSuchFile = 260,
        fileWriteUnknown = 512,
        fileWriteNoPermission = 513,
        fileWriteOutOfSpace = 640,
        propertyListReadCorrupt = 3840,
    };

    explicit CocoaError(qint64 code, QString detail = {}) : code_(code), detail_(std::move(detail)) {}

    QString typeName() const override { return QStringLiteral("CocoaError"); }
    QString qualifiedTypeName() const override { return QStringLiteral("Foundation.CocoaError"); }
    QString domain() const override { return domainName(); }
    qint64 code() const override { return code_; }
    QString errorDescription() const override { return detail_; }
    std::unique_ptr<Error> clone() const override { return std::make_unique<CocoaError>(*this); }

    static QString domainName() { return QStringLiteral("NSCocoaErrorDomain"); }
    // Maps an errno value from a failed file operation to the closest case.
    static CocoaError fromErrno(int errnoValue, bool writing, const QString& detail = {});

private:
    qint64 code_;
    QString detail_;
};

// A document that could not be decoded into the expected records.
class DecodingError final : public Error {
public:
    enum class Case { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Case kind, QString debugDescription, QString codingPath = {},
                  std::optional<qint64> underlyingCocoaCode = std::nullopt)
        : case_(kind), debugDescription_(std::move(debugDescription)), codingPath_(std::move(codingPath)),
          underlyingCocoaCode_(underlyingCocoaCode) {}

    // A JSON document that ends before it is complete.
    static DecodingError truncatedJSON()
    {
        return DecodingError(Case::dataCorrupted, QStringLiteral("Unexpected end of file"), {},
                             CocoaError::propertyListReadCorrupt);
    }

    Case decodingCase() const { return case_; }
    const QString& debugDescription() const { return debugDescription_; }
    const QString& codingPath() const { return codingPath_; }
    // The underlying error, when the JSON reader itself failed (always in the general domain).
    std::optional<qint64> underlyingCocoaCode() const { return underlyingCocoaCode_; }

    QString typeName() const override { return QStringLiteral("DecodingError"); }
    QString qualifiedTypeName() const override { return QStringLiteral("Swift.DecodingError"); }
    QString domain() const override { return QStringLiteral("Swift.DecodingError"); }
    qint64 code() const override { return static_cast<qint64>(case_); }
    QString errorDescription() const override;
    std::unique_ptr<Error> clone() const override { return std::make_unique<DecodingError>(*this); }

private:
    Case case_;
    QString debugDescription_;
    QString codingPath_;
    std::optional<qint64> underlyingCocoaCode_;
};

// The text shown for any error: its own description, else a generic one
// naming its domain and code.
QString localizedDescription(const Error& error);

} // namespace tarnova
