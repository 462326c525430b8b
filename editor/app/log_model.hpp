#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "editor/app/log/log_line.hpp"

namespace kelvane::app::log {

/**
 * The rows of the log view: time, source, details and message of every line logged while
 * the model exists, with the severity as icon and tooltip of the vertical header.
 */
class LogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    LogModel();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Replaces every row by the given lines (those an in-memory listener kept).
    void populate(const std::vector<LogLine>& lines);

public Q_SLOTS:
    void on_line(const kelvane::app::log::LogLine& line);

private:
    std::vector<LogLine> lines;
};

} // namespace kelvane::app::log
