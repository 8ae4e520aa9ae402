#include "HomebrewToken.h"

#include "support/Localizable.h"

namespace tarnova {

namespace {

bool isTokenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
           || u == u'_' || u == u'+' || u == u'@' || u == u'.';
}

} // namespace

bool isHomebrewTokenForm(QStringView text)
{
    if (text.isEmpty() || text.startsWith(u'-'))
        return false;
    // brew loads a cask from a file when its argument names one ("./x.rb",
    // "x/../evil.json"), so a token must never read as a path.
    if (text.endsWith(u".rb") || text.endsWith(u".json"))
        return false;
    qsizetype parts = 0;
    for (QStringView part : text.tokenize(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
        for (QChar c : part) {
            if (!isTokenCharacter(c))
                return false;
        }
        ++parts;
    }
    // "token" or "user/tap/token".
    return parts == 1 || parts == 3;
}

QString InvalidHomebrewTokenError::errorDescription() const
{
    return localized(QStringLiteral("error.invalidCaskToken"), {token_});
}

} // namespace tarnova
