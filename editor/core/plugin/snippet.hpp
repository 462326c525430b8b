#pragma once

#include <QString>

namespace kelvane::plugin {

/// A user's script file in the writable `snippets` data folder, named after the snippet.
class Snippet
{
public:
    explicit Snippet(const QString& name);

    const QString& name() const { return name_; }
    /// Takes the allowed characters of name; a snippet with a name renames its file and
    /// keeps the old name when that is impossible.
    void set_name(const QString& name);
    QString filename() const;
    /// Creates the file with its comment header when it is missing.
    bool ensure_file_exists() const;

private:
    QString filename_for(const QString& name) const;

    QString name_;
};

} // namespace kelvane::plugin
