/*
 * Presents logged lines as a table of four columns, oldest line first. The constructor subscribes
 * to the logger's signal, after which each line arrives in on_line and becomes the last row, while
 * populate replaces all rows within a model reset. Cells and the vertical header read the same
 * vector, which has no lock: lines logged on other threads are queued to the thread the model
 * lives in.
 */
#include "editor/app/log_model.hpp"

#include <QCoreApplication>
#include <QIcon>

#include "editor/app/log/logger.hpp"

namespace kelvane::app::log {

LogModel::LogModel()
{
    connect(&Logger::instance(), &Logger::logged, this, &LogModel::on_line);
}

int LogModel::rowCount(const QModelIndex&) const
{
    return int(lines.size());
}

int LogModel::columnCount(const QModelIndex&) const
{
    return 4;
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    if ( !index.isValid() || index.row() >= rowCount() )
        return {};

    const LogLine& line = lines[index.row()];
    if ( role == Qt::DisplayRole )
    {
        switch ( index.column() )
        {
            case 0:
                return line.time.toString(Qt::ISODate);
            case 1:
                return line.source;
            case 2:
                return line.source_detail;
            case 3:
                return line.message;
        }
    }
    else if ( role == Qt::ToolTipRole )
    {
        // Time gets a longer text form here and Details repeats its text; the other columns have
        // no tooltip.
        switch ( index.column() )
        {
            case 0:
                return line.time.toString(Qt::TextDate);
            case 2:
                return line.source_detail;
        }
    }
    return {};
}

namespace {

const char* severity_icon(Severity severity)
{
    switch ( severity )
    {
        case Info:
            return "emblem-information";
        case Warning:
            return "emblem-warning";
        case Error:
            return "emblem-error";
    }
    // With no icon name, headerData falls through to an empty value.
    return nullptr;
}

} // namespace

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( orientation == Qt::Horizontal )
    {
        if ( role != Qt::DisplayRole )
            return {};
        static const char* const titles[] = {
            QT_TRANSLATE_NOOP("app::log::LogModel", "Time"),
            QT_TRANSLATE_NOOP("app::log::LogModel", "Source"),
            QT_TRANSLATE_NOOP("app::log::LogModel", "Details"),
            QT_TRANSLATE_NOOP("app::log::LogModel", "Message"),
        };
        if ( section < 0 || section >= 4 )
            return {};
        // The table holds the untranslated titles, so each call looks them up in the translators
        // installed at that time.
        return QCoreApplication::translate("app::log::LogModel", titles[section]);
    }

    if ( section < 0 || section >= rowCount() )
        return {};
    Severity severity = lines[section].severity;
    if ( role == Qt::DecorationRole )
    {
        if ( const char* icon = severity_icon(severity) )
            return QIcon::fromTheme(icon);
    }
    else if ( role == Qt::ToolTipRole )
    {
        return Logger::severity_name(severity);
    }
    return {};
}

// Rows already received through the signal survive only if the given lines contain them.
void LogModel::populate(const std::vector<LogLine>& new_lines)
{
    beginResetModel();
    if ( &new_lines != &lines )
        lines = new_lines;
    endResetModel();
}

void LogModel::on_line(const LogLine& line)
{
    // The new row's number is the size before the append: with 3 rows it is 3. Views must be told
    // of it before the vector changes.
    int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    lines.push_back(line);
    endInsertRows();
}

} // namespace kelvane::app::log
