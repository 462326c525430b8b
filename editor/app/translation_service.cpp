/*
 * Loads the catalogues of the translations folder into one QTranslator per language code and
 * switches the application between them. Start-up registers the source language and the files
 * found, then passes the system locale to the same switching method that later language changes
 * use. Names and translators sit in separate maps, so a language can be listed without having a
 * translator. The current code links the two and tells which translator has to be removed at the
 * next switch.
 */
#include "editor/app/translation_service.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include "editor/app/application_core.hpp"
#include "editor/app/log/log.hpp"

namespace kelvane::app {

namespace {

void warn(const QString& message)
{
    log::Log("Translations").log(message, log::Warning);
}

// Cuts at the last underscore only: zh_Hans_CN gives zh_Hans, and a code without an underscore is
// its own base.
QString base_of(const QString& code)
{
    int underscore = code.lastIndexOf('_');
    return underscore == -1 ? code : code.left(underscore);
}

QString translations_folder()
{
    if ( auto* app = ApplicationCore::instance() )
        return app->data_file("translations");
    return {};
}

} // namespace

TranslationService& TranslationService::instance()
{
    static TranslationService singleton;
    return singleton;
}

TranslationService::~TranslationService()
{
    // The map can hold null entries, since a [] lookup adds one for a code without a translator;
    // deleting null does nothing.
    qDeleteAll(translators_by_code);
}

void TranslationService::initialize(const QString& default_code)
{
    // Set before the switch at the end, which compares the requested code with it.
    source_code = default_code;
    if ( !default_code.isEmpty() )
    {
        QString name = language_name(default_code);
        if ( !name.isEmpty() )
            register_translation(name, default_code, {});
    }

    // With no translations folder there is nothing to list: a folder of no name would be the
    // current one, where any catalogue would stand in for the program's own.
    const QString path = translations_folder();
    QDir folder(path);
    // The prefix ends at the first underscore and the code at the first dot: qtbase_pt_BR.qm gives
    // pt_BR, while qt_help_de.qm gives help_de.
    static const QRegularExpression file_name("[^_]+_([^.]+)\\.qm");
    for ( const QString& entry : path.isEmpty() ? QStringList() : folder.entryList({"*.qm"}) )
    {
        QRegularExpressionMatch match = file_name.match(entry);
        if ( !match.hasMatch() )
        {
            warn("Unrecognised translation file name pattern: " + entry);
            continue;
        }
        QString code = match.captured(1);
        QString name = language_name(code);
        // A code that Qt knows no language for has an empty name, and its file is passed over
        // without a warning.
        if ( !name.isEmpty() )
            register_translation(name, code, folder.absoluteFilePath(entry));
    }

    // The C locale, a process with no locale at all and a locale of the source language read
    // the source texts, which need no translator and are not worth a warning, unless a
    // catalogue of that very language is installed.
    QString system = QLocale::system().name();
    bool source_language =
        system == "C" || system.isEmpty() || base_of(system) == base_of(default_code);
    // With en as the default, a system locale of en_GB becomes en, unless a catalogue for exactly
    // en_GB was registered above.
    if ( source_language && !default_code.isEmpty() && !translators_by_code.contains(system) )
        system = default_code;
    // Comes last because the search for a code of the same base needs all translators in place.
    change_lang_code(system);
}

void TranslationService::register_translation(const QString& name, const QString& code,
                                              const QString& file)
{
    codes_by_name[name] = code;
    if ( file.isEmpty() )
        return;
    auto* translator = new QTranslator();
    // A failed load only warns. The empty translator is still registered, so the language can be
    // chosen and shows the source texts.
    if ( !translator->load(file) )
        warn(QString("Error on loading translation file %1 for language %2 (%3)")
                 .arg(file, name, code));
    // A catalogue listed again replaces the one before it, in use or not.
    QTranslator* replaced = translators_by_code.value(code);
    translators_by_code[code] = translator;
    // If the replaced translator is the installed one, the new one takes over before the old is
    // deleted, so the language in use stays in force.
    if ( replaced && code == current_code )
    {
        QCoreApplication::removeTranslator(replaced);
        QCoreApplication::installTranslator(translator);
    }
    delete replaced;
}

void TranslationService::change_lang_code(QString code)
{
    // The language of the source texts needs no translator: choosing it removes the one
    // installed.
    bool source = !source_code.isEmpty() && code == source_code;
    if ( !source && !translators_by_code.contains(code) )
    {
        QString base = base_of(code);
        QString replacement;
        // Keys come in ascending order, so the choice is predictable: with pt_AO and pt_BR
        // registered, a request for pt_PT gets pt_AO.
        for ( auto it = translators_by_code.keyBegin(); it != translators_by_code.keyEnd(); ++it )
        {
            if ( base_of(*it) == base )
            {
                replacement = *it;
                break;
            }
        }
        if ( replacement.isNull() )
        {
            warn(QString("There is no translation for language %1 (%2)")
                     .arg(language_name(code), code));
            return;
        }
        code = replacement;
    }

    // This lookup needs the previous code, so current_code changes only afterwards. The source
    // language yields null on either side, and then nothing is removed or installed.
    if ( QTranslator* old = translators_by_code[current_code] )
        QCoreApplication::removeTranslator(old);
    current_code = code;
    if ( QTranslator* installed = translators_by_code[current_code] )
        QCoreApplication::installTranslator(installed);
}

QString TranslationService::language_name(const QString& code) const
{
    QLocale locale(code);
    QString name = locale.nativeLanguageName();
    QString specifier;
    // QLocale fills in a likely script and territory even for a bare code, so without this test it
    // would read as Italiano with a script and country behind it.
    if ( code.contains('_') )
    {
        if ( locale.script() != QLocale::AnyScript )
            specifier = QLocale::scriptToString(locale.script());
        if ( locale.territory() != QLocale::AnyTerritory )
        {
            if ( !specifier.isEmpty() )
                specifier += ", ";
            specifier += locale.nativeTerritoryName();
        }
    }
    if ( !name.isEmpty() )
    {
        // Qt gives many native names in lower case, such as italiano. The check for an empty name
        // above must come before this access to the first character.
        name[0] = name[0].toUpper();
        if ( !specifier.isEmpty() )
            name += " (" + specifier + ")";
    }
    return name;
}

QString TranslationService::current_language_code() const
{
    return current_code;
}

// The map runs from name to code, so this searches by value; the result is empty if the current
// code is not listed.
QString TranslationService::current_language_name() const
{
    for ( auto it = codes_by_name.begin(); it != codes_by_name.end(); ++it )
        if ( it.value() == current_code )
            return it.key();
    return {};
}

const QMap<QString, QString>& TranslationService::available_languages() const
{
    return codes_by_name;
}

// Null while the source language is in use, as it has no translator.
QTranslator* TranslationService::translator()
{
    return translators_by_code[current_code];
}

} // namespace kelvane::app
