#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnova {

// Fragments of Homebrew's notice about trusting third-party taps.
const QStringList& tapTrustNoticeMarkers();

// True when the line holds a character of the Braille block that `brew`
// draws its spinner with.
bool containsSpinnerCharacter(QStringView line);

// Drops the lines of `brew` output that say nothing about why a run failed
// (tap-trust notices, overwrite warnings, spinner frames, byte-progress lines)
// and joins the rest with "\n". Pure; callable from any thread.
QString diagnosticLineFilter(QStringView text);

} // namespace tarnova
