#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace kelvane::test {

/// Whether this process is the child that passes_in_child() started.
inline bool in_child_test()
{
    return !qEnvironmentVariableIsEmpty("KV_CHILD_TEST");
}

/**
 * Runs the current test again in a child process, with `environment` added, of `program`
 * (this test program when empty): for what a process settles at its start, such as the
 * libraries it finds. Succeeds when the child passed the test; otherwise says what it wrote.
 */
inline ::testing::AssertionResult passes_in_child(const QMap<QString, QString>& environment,
                                                  const QString& program = {})
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment child_environment = QProcessEnvironment::systemEnvironment();
    child_environment.insert("KV_CHILD_TEST", "1");
    for ( auto it = environment.begin(); it != environment.end(); ++it )
        child_environment.insert(it.key(), it.value());
    QProcess child;
    child.setProcessEnvironment(child_environment);
    child.start(
        program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
        {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    if ( !child.waitForFinished(60000) )
        return ::testing::AssertionFailure() << "the child did not finish";
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    if ( child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
         !out.contains("[  PASSED  ] 1 test") )
        return ::testing::AssertionFailure() << out.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace kelvane::test
