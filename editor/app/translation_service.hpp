#pragma once

#include <QMap>
#include <QString>

class QTranslator;

namespace kelvane::app {

/**
 * The interface languages: one translator per ".qm" file of the "translations" data folder
 * (named PREFIX_CODE.qm), the one installed, and their display names.
 *
 * A language code's base is the part before its last underscore (pt for pt_BR); a request
 * for a code without translator is served by the first code with the same base.
 */
class TranslationService
{
public:
    static TranslationService& instance();

    TranslationService(const TranslationService&) = delete;
    TranslationService& operator=(const TranslationService&) = delete;

    /// Lists the source language and the translation files, then switches to the system
    /// language. Called once at start-up.
    void initialize(const QString& default_code);
    /// Lists a language; with a file, also loads its translator.
    void register_translation(const QString& name, const QString& code, const QString& file);
    /// Installs the translator of `code` (or of its base); logs and changes nothing when
    /// there is none.
    void change_lang_code(QString code);
    /// The native name of a language, with script and territory for a code that has them.
    QString language_name(const QString& code) const;
    QString current_language_code() const;
    QString current_language_name() const;
    /// Display name to code, in display name order.
    const QMap<QString, QString>& available_languages() const;
    QTranslator* translator();

private:
    TranslationService() = default;
    ~TranslationService();

    QMap<QString, QString> codes_by_name;
    /// Owned: deleted when replaced and with the service.
    QMap<QString, QTranslator*> translators_by_code;
    QString current_code;
    /// The language the program's texts are written in, listed without a translator.
    QString source_code;
};

} // namespace kelvane::app
