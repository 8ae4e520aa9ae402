#include "BrewOutputCollector.h"

#include "DiagnosticLineFilter.h"
#include "GraphemeText.h"

#include "support/ChildOutputHandOff.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarnova {

namespace {

bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of a trailing, well-begun but unfinished UTF-8 sequence; 0 when the
// bytes end on a character boundary (or end in something that can never
// become valid, which the decoder then replaces).
qsizetype incompleteSequenceLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    const qsizetype earliest = size >= 4 ? size - 4 : 0;
    for (qsizetype i = size - 1; i >= earliest; --i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (isContinuationByte(lead))
            continue;
        qsizetype needed = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            needed = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            needed = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            needed = 4;
        const qsizetype have = size - i;
        if (needed == 0 || have >= needed)
            return 0;
        if (have >= 2) {
            // The second byte's range depends on the lead (no overlong forms,
            // no surrogates, nothing past U+10FFFF).
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            unsigned char low = 0x80, high = 0xBF;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
            else if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
            if (second < low || second > high)
                return 0;
        }
        return have;
    }
    return 0;
}

const QRegularExpression& ansiEscapeExpression()
{
    static const QRegularExpression expression(QStringLiteral("\x1b\\[[0-?]*[ -/]*[@-~]"));
    return expression;
}

} // namespace

QString Utf8ChunkDecoder::decode(const QByteArray& bytes)
{
    QByteArray data = pending_.isEmpty() ? bytes : pending_ + bytes;
    pending_.clear();
    const qsizetype incomplete = incompleteSequenceLength(data);
    if (incomplete > 0) {
        pending_ = data.right(incomplete);
        data.chop(incomplete);
    }
    // A stray byte (a file name in another encoding, an installer's binary
    // noise) becomes U+FFFD; dropping the read would lose the lines around it.
    return QString::fromUtf8(data);
}

QString cleanBrewOutput(const QString& text)
{
    QString cleaned = text;
    if (const QRegularExpression& expression = ansiEscapeExpression(); expression.isValid())
        cleaned.remove(expression);
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cleaned.replace(u'\r', u'\n');
    return cleaned;
}

BrewOutputCollector::BrewOutputCollector(UniqueFileDescriptor readEnd, QObject* parent)
    : QObject(parent), readEnd_(std::move(readEnd))
{
    // So that the run can outlive the program, should it end meanwhile.
    if (readEnd_.isValid())
        registerChildOutput(readEnd_.get());
}

BrewOutputCollector::~BrewOutputCollector()
{
    // The notifier must go before the descriptor it watches, and the
    // registry must let go of the descriptor before it is closed.
    delete notifier_;
    if (readEnd_.isValid())
        unregisterChildOutput(readEnd_.get());
}

void BrewOutputCollector::attach()
{
    const int flags = ::fcntl(readEnd_.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(readEnd_.get(), F_SETFL, flags | O_NONBLOCK);
    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &BrewOutputCollector::readAvailable);
}

void BrewOutputCollector::readAvailable()
{
    // Drain what is there now, but hand over in bounded portions so that a
    // flood of output still reaches the caller as it comes.
    constexpr qsizetype maximumChunk = 256 * 1024;
    QByteArray data;
    bool endOfOutput = false;
    char buffer[16384];
    while (data.size() < maximumChunk) {
        const ssize_t n = ::read(readEnd_.get(), buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // 0 from a pipe; EIO from a terminal's master once no slave is open.
        endOfOutput = true;
        break;
    }
    if (!data.isEmpty())
        consume(data);
    if (endOfOutput) {
        notifier_->setEnabled(false);
        consume({});
    }
}

void BrewOutputCollector::consume(const QByteArray& data)
{
    if (data.isEmpty()) {
        sawEOF_ = true;
        if (exited_)
            finish();
        return;
    }
    const QString decoded = decoder_.decode(data);
    if (decoded.isEmpty())
        return;
    const QString chunk = cleanBrewOutput(decoded);
    tail_ = lastGraphemeClusters(diagnosticLineFilter(tail_ + chunk), tailLength);
    if (!chunk.isEmpty())
        emit forwarded(chunk);
}

void BrewOutputCollector::markExited()
{
    exited_ = true;
    if (sawEOF_)
        finish();
    else
        QTimer::singleShot(exitGracePeriod, this, &BrewOutputCollector::finish);
}

void BrewOutputCollector::finish()
{
    if (finished_)
        return;
    finished_ = true;
    emit finished(tail_);
}

} // namespace tarnova
