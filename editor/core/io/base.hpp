#pragma once

#include <memory>

#include <QFileDevice>
#include <QIODevice>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "editor/app/log/log_line.hpp"
#include "editor/app/settings/settings_group.hpp"
#include "editor/core/model/document/io_options.hpp"

namespace kelvane::model {
class Composition;
class Document;
class ObjectListPropertyBase;
} // namespace kelvane::model

namespace kelvane::io {

/**
 * A file format: how it names itself, which directions it supports, which options it takes,
 * and the reader or writer behind open and save. Formats are stateless; every open or save
 * builds its own working state.
 */
class ImportExport : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString slug READ slug)
    Q_PROPERTY(QStringList extensions READ extensions)
    Q_PROPERTY(bool can_open READ can_open)
    Q_PROPERTY(bool can_save READ can_save)

public:
    // A fixed underlying type: scripts pass any integer, which must stay a defined value
    // that every check refuses.
    enum Direction : int
    {
        Import = 0,
        Export = 1,
    };
    Q_ENUM(Direction)

    ImportExport() = default;

    virtual QString name() const = 0;
    virtual QString slug() const = 0;
    virtual QStringList extensions() const = 0;
    virtual std::unique_ptr<app::settings::SettingsGroup> open_settings() const { return {}; }
    virtual std::unique_ptr<app::settings::SettingsGroup> save_settings(model::Composition*) const
    {
        return {};
    }
    /// What saving the composition with these settings would warn of, told before it is
    /// saved (the options dialog shows it); empty when nothing.
    virtual QString save_warning(model::Composition*, const QVariantMap&) const { return {}; }
    virtual bool can_open() const = 0;
    virtual bool can_save() const = 0;
    virtual int priority() const { return 0; }
    virtual bool auto_open() const { return true; }
    /// Whether a file of this format holds one composition (with those it shows) rather than
    /// the whole document: a save then tells which compositions it leaves out.
    virtual bool holds_one_composition() const { return false; }
    /// Whether extensions() holds extension; formats that list theirs slowly may tell sooner.
    virtual bool lists_extension(const QString& extension) const;

    bool open(QIODevice& file, const QString& filename, model::Document* document,
              const QVariantMap& settings);
    bool save(QIODevice& file, const QString& filename, model::Composition* composition,
              const QVariantMap& settings);
    bool save(QIODevice& file, const QString& filename, model::Document* document,
              const QVariantMap& settings);

    Q_INVOKABLE bool can_handle(::kelvane::io::ImportExport::Direction direction) const;
    Q_INVOKABLE bool can_handle_extension(const QString& extension,
                                          ::kelvane::io::ImportExport::Direction direction) const;
    Q_INVOKABLE bool can_handle_filename(const QString& filename,
                                         ::kelvane::io::ImportExport::Direction direction) const;
    Q_INVOKABLE QByteArray save(::kelvane::model::Composition* comp,
                                const QVariantMap& setting_values = {},
                                const QString& filename = QStringLiteral("data"));
    Q_INVOKABLE bool load(::kelvane::model::Document* document, const QByteArray& data,
                          const QVariantMap& setting_values = {},
                          const QString& filename = QStringLiteral("data"));
    Q_INVOKABLE QString name_filter() const;
    Q_INVOKABLE void warning(const QString& message)
    {
        emit this->message(message, app::log::Warning);
    }
    Q_INVOKABLE void information(const QString& message)
    {
        emit this->message(message, app::log::Info);
    }
    Q_INVOKABLE void error(const QString& message) { emit this->message(message, app::log::Error); }

    /// The part of a file name that names its format: everything after the first dot of
    /// the last path component.
    static QString complete_suffix(const QString& filename);
    /**
     * The suffixes a format may be known by in `filename`, longest first: "a.tar.gz" gives
     * "tar.gz" then "gz", so a known double suffix wins and any other name with several dots
     * still finds its format by the last one.
     */
    static QStringList suffixes(const QString& filename);

    virtual bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                         const QVariantMap& settings);
    virtual bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                         const QVariantMap& settings);

signals:
    void message(const QString& message, ::kelvane::app::log::Severity severity);
    void progress_max_changed(int max);
    void progress(int value);
    void completed(bool success);

private:
    /// Warns of the compositions a file of one composition leaves out.
    void tell_compositions_left_out(model::Composition* composition);

    /// The supplied values with every declared option they lack set to its default.
    static QVariantMap complete_settings(const QVariantMap& values,
                                         const app::settings::SettingsGroup* group);
};

/// Writes every byte of data to device. A device that takes only part of the bytes (a full
/// disk) or reports an error is a failed write, so callers never commit a truncated file.
bool write_all(QIODevice& device, const QByteArray& data);

/**
 * The file a save writes to. A regular file (or one not there yet) is written to a temporary
 * file beside it that replaces it only once every byte went out without a device error, so a
 * failed save never leaves a truncated file in place of a good one. A target that exists and is
 * no regular file (a FIFO, a device such as /dev/null) is written in place: replacing it would
 * turn it into a regular file. Someone else's symbolic link in a shared (sticky) folder is not
 * written through: the target is refused.
 * Only a file that replaces one waits for the disk before it takes the target's name: a new
 * file has nothing to lose if the machine stops first, and the wait is a good part of a small
 * conversion and of every rendered frame.
 */
class OutputFile
{
public:
    explicit OutputFile(const QString& filename);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// The device to write; it may be handed on unopened to a format that opens it itself.
    QFileDevice& device() { return *file_; }
    bool open();
    /// Makes a complete write the file: flushes, checks the device and, for a regular file,
    /// renames the temporary file over the target. False, and the target untouched, otherwise.
    bool commit();
    /// Drops what was written; a regular target keeps its old content.
    void cancel();
    /// Whether the target is written in place rather than replaced.
    bool in_place() const { return in_place_; }
    /// Whether the target may not be written at all (see error_string for why).
    bool refused() const { return !refusal_.isEmpty(); }
    QString error_string() const;

private:
    class NewFile;

    QString refusal_;
    bool in_place_ = false;
    NewFile* new_file_ = nullptr;
    std::unique_ptr<QFileDevice> file_;
};

/// The image files the document links to, each by its absolute path.
QStringList linked_image_files(const model::Document* document);

/// The image file of the document that filename names (through any spelling or link), or
/// empty: a file written over it would take the picture the document shows and links to. The
/// drawings it drew from linked files count as its images.
QString linked_image_named(const model::Document* document, const QString& filename);

/// Saves through an OutputFile: the target holds the new file only when the whole save
/// succeeded, and never over an image the document links to. A format that opens the device
/// itself gets it unopened.
bool save_file(ImportExport* format, const QString& filename, model::Composition* composition,
               const QVariantMap& settings);

/// The list of compositions in a document's assets ("compositions" → "values"), or null
/// while the assets hold no such list.
model::ObjectListPropertyBase* composition_list(model::Document* document);
/// The first composition of a document's assets, or null.
model::Composition* first_composition(model::Document* document);
/// The object list named list_name inside the asset list named asset_key, or null.
model::ObjectListPropertyBase* asset_list(model::Document* document, const QString& asset_key);

} // namespace kelvane::io
