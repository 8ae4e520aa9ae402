#pragma once

#include <QString>
#include <QStringList>

namespace tarnova {

// The Brewfile text exported for the given cask tokens: one `cask "token"`
// line each, ending in a line feed, sorted by the code points of each token's
// NFC form (neither locale-aware nor case-insensitive). Repeats are kept and
// tokens are written unchanged; no tokens give the empty text.
QString makeBrewfileText(const QStringList& tokens);

// The cask tokens of a Brewfile text, each once, in order of first
// appearance: the quoted text of every line that starts (after any blanks)
// with the word cask, blanks and a single or double quote. Every other line
// (taps, formulae, App Store entries, cask_args, comments) is ignored.
QStringList parseBrewfileCaskTokens(const QString& text);

// The tap, formula and App Store lines of a Brewfile text, which an import
// skips: each trimmed, once, in order of first appearance.
QStringList parseBrewfileSkippedLines(const QString& text);

} // namespace tarnova
