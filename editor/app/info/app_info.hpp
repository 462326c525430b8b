#pragma once

#include <QString>
#include <QUrl>

namespace kelvane {

/// The program's identity: names, version, description and web addresses.
class AppInfo
{
public:
    static const AppInfo& instance();

    /// Display name, translated in the context "QObject".
    QString name() const;
    QString slug() const;
    /// Release number plus the source-control suffix, fixed when the program was built.
    QString version() const;
    QString organization() const;
    QString description() const;

    QUrl url_docs() const;
    QUrl url_issues() const;
    QUrl url_donate() const;

    /// Gives the running application object this identity (name, version, organisation
    /// and display name); Qt derives the per-user data and settings folders from it.
    void init_qapplication() const;

private:
    AppInfo() = default;
};

} // namespace kelvane
