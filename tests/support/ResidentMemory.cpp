/*
 * Reads memory figures from Linux's /proc text files by scanning for labelled lines; an unreadable
 * file gives zero or no value instead of an error.
 */
#include "ResidentMemory.h"

#include <QByteArray>
#include <QFile>

namespace tarnova::test {
namespace {

// The field must include its colon, because the number is taken from right after it: "VmRSS: 20480
// kB" gives 20480 / 1024 = 20.0.
double statusMegabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM:");
}

void resetPeakResidentMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

std::optional<qint64> privateKilobytes(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stays empty until a private line is found, so "not told" differs from zero; 100 kB clean and
    // 40 kB dirty give 140.
    std::optional<qint64> total;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (!line.startsWith("Private_Clean:") && !line.startsWith("Private_Dirty:"))
            continue;
        total = total.value_or(0) + line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return total;
}

} // namespace tarnova::test
