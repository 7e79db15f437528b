// Tokens read from the settings (a language code, a bitmap size) that become
// parts of file names: only letters, digits and "_" are taken. Shared by the
// Qt module and the desktop program, which loads the files they name.
#ifndef DEQT_SETTINGS_TOKEN_H
#define DEQT_SETTINGS_TOKEN_H

#include <QString>

namespace deqt {

// A non-empty name made of letters, digits and "_" only.
inline bool isPlainName(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
    return true;
}

// The value itself when it is a plain name, else the fallback.
inline QString settingsToken(const QString& value, const QString& fallback) {
    return isPlainName(value) ? value : fallback;
}

}  // namespace deqt

#endif
