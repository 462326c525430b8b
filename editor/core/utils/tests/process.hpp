/*
 * Starts an outside program, feeds it its whole standard input, blocks, and returns both output
 * streams with the exit code; a separate lookup tells whether a program can be found.
 */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

/// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kelvane::utils::test {

struct ProcessResult
{
    // Stays -1 when the program could not be started; err then holds a message instead of the
    // program's own output.
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs an outside program with the given standard input and waits for it.
inline ProcessResult run_program(const QString& program, const QStringList& args,
                                 const QByteArray& input = {}, const QString& working_dir = {})
{
    ProcessResult result;
    QProcess process;
    if ( !working_dir.isEmpty() )
        process.setWorkingDirectory(working_dir);
    process.start(program, args);
    if ( !process.waitForStarted(10000) )
    {
        result.err = "could not start " + program.toUtf8();
        return result;
    }
    process.write(input);
    // Signals end of input: a program that reads until then, such as a filter, would otherwise
    // keep waiting.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // An exit code means nothing after a crash, so a crash gives -1.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

inline bool have_program(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

} // namespace kelvane::utils::test
