#pragma once

#include <QString>

namespace kelvane::app::utils {

/**
 * A label or description: either an untranslated source text, shown translated in the
 * context "Settings" each time it is asked for, or a ready text (as read from a plugin).
 */
struct TranslatedString
{
    TranslatedString() = default;
    /// `source` must outlive the string: normally a literal marked with QT_TRANSLATE_NOOP.
    TranslatedString(const char* source) : source(source) {}
    TranslatedString(const QString& text) : text(text) {}

    /// The source translated when there is a non-empty one, else the ready text.
    QString translated() const;

    const char* source = nullptr;
    QString text;
};

} // namespace kelvane::app::utils
