/*
 * Writes a throwaway icon theme to a temporary folder and points Qt's process-wide icon lookup at
 * it. The constructor draws one red square per icon, writes the index that lists the size folders,
 * then switches search path and theme name. The destructor puts both back, so objects that overlap
 * must end in reverse order.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

/// A small icon theme of its own, made for one test and in use while it lives.
class TestIconTheme
{
public:
    /// Each icon is given with the one size it is drawn at.
    explicit TestIconTheme(const std::vector<std::pair<QString, int>>& icons)
    {
        QString root = dir.filePath("kvtest");
        QDir().mkpath(root);
        QString index = "[Icon Theme]\nName=kvtest\nDirectories=";
        QString sections;
        QStringList folders;
        for ( const auto& [name, size] : icons )
        {
            QString folder = QString("%1x%1").arg(size);
            // Icons of one size share a folder, which the index must list once.
            if ( !folders.contains(folder) )
            {
                folders.push_back(folder);
                sections += QString("\n[%1]\nSize=%2\nType=Fixed\n").arg(folder).arg(size);
            }
            QDir().mkpath(root + "/" + folder);
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(Qt::red);
            image.save(root + "/" + folder + "/" + name + ".png");
        }
        QFile file(root + "/index.theme");
        file.open(QIODevice::WriteOnly);
        file.write((index + folders.join(",") + "\n" + sections).toUtf8());
        file.close();
        // Saved before the switch, as the destructor restores these values.
        previous_paths = QIcon::themeSearchPaths();
        previous_name = QIcon::themeName();
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName("kvtest");
    }

    ~TestIconTheme()
    {
        QIcon::setThemeSearchPaths(previous_paths);
        QIcon::setThemeName(previous_name);
    }

private:
    // Deleted with its files only after the destructor body has run, when Qt no longer searches
    // it.
    QTemporaryDir dir;
    QStringList previous_paths;
    QString previous_name;
};
