// A fresh process: the signal without listeners, the error stream through Qt's default
// message handler, and the listeners destroyed with the logger at exit.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

TEST(LoggerProcess, FreshLoggerErrorStreamAndExitOrder)
{
    QProcess probe;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_MESSAGE_PATTERN");
    env.insert("QT_FORCE_STDERR_LOGGING", "1");
    probe.setProcessEnvironment(env);
    probe.start(KV_LOG_PROBE, {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);

    QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(out, "emitted 1\n"
                   "destroyed first\n"
                   "third saw farewell\n"
                   "destroyed second\n"
                   "destroyed third\n");

    QString err = QString::fromUtf8(probe.readAllStandardError());
    QRegularExpression expected(
        R"(^"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d" "Warning" "probe" "" "to the error stream 42"\n)"
        R"("\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d" "Info" "probe" "detail" "info line"\n$)");
    EXPECT_TRUE(expected.match(err).hasMatch()) << err.toStdString();
}
