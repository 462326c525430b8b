/*
 * Checks the identity that AppInfo reports and what init_qapplication() hands to Qt. Version and
 * addresses are compared with KV_EXPECTED_ macros, the other texts with literals. The application
 * names and translators are process-wide state, so a test that installs a translator has to take
 * it out again.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTranslator>

#include "editor/app/info/app_info.hpp"

using kelvane::AppInfo;

TEST(AppInfo, FixedIdentity)
{
    const AppInfo& info = AppInfo::instance();
    // Comparing addresses shows that both calls return the same object, not just equal ones.
    EXPECT_EQ(&info, &AppInfo::instance());
    EXPECT_EQ(info.slug(), "kelvane");
    EXPECT_EQ(info.organization(), "kelvane");
    EXPECT_EQ(info.description(), "Simple vector animation program");
}

TEST(AppInfo, VersionIsTheReleaseWithTheSourceControlSuffix)
{
    QString version = AppInfo::instance().version();
    QString release = KV_EXPECTED_RELEASE;
    EXPECT_TRUE(version.startsWith(release)) << version.toStdString();
    // The suffix is a commit count and an abbreviated hash: "1.4.0" and "1.4.0-12-g3fa9c1" match,
    // while "1.4" and "1.4.0-dirty" do not.
    QRegularExpression form(R"(^\d+\.\d+\.\d+(-\d+-g[0-9a-f]+)?$)");
    EXPECT_TRUE(form.match(version).hasMatch()) << version.toStdString();
}

TEST(AppInfo, WebAddressesOfTheBuild)
{
    const AppInfo& info = AppInfo::instance();
    struct Case
    {
        QUrl url;
        QString expected;
    };
    const Case cases[] = {
        {info.url_docs(), KV_EXPECTED_URL_DOCS},
        {info.url_issues(), KV_EXPECTED_URL_ISSUES},
        {info.url_donate(), KV_EXPECTED_URL_DONATE},
    };
    for ( const auto& c : cases )
    {
        EXPECT_TRUE(c.url.isValid());
        EXPECT_EQ(c.url.scheme(), "https");
        // The expected text is parsed in the same tolerant mode, so both sides get the same
        // corrections before they are compared.
        EXPECT_EQ(c.url, QUrl(c.expected, QUrl::TolerantMode));
    }
}

TEST(AppInfo, InitialisesTheApplicationUntranslated)
{
    // Expects the source text, so no translator for it may be installed when this test runs.
    EXPECT_EQ(AppInfo::instance().name(), "Kelvane");
    AppInfo::instance().init_qapplication();
    EXPECT_EQ(QCoreApplication::applicationName(), "kelvane");
    EXPECT_EQ(QCoreApplication::organizationName(), "kelvane");
    EXPECT_EQ(QCoreApplication::applicationVersion(), AppInfo::instance().version());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Kelvane");
}

TEST(AppInfo, TranslatedDisplayName)
{
    QTranslator translator;
    // Stops the test if the translation cannot be loaded, as the comparisons below would then fail
    // for an unrelated reason.
    ASSERT_TRUE(translator.load(KV_TEST_QM));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    QString translated = QString::fromUtf8("Kelvan\u00eb \u00dcbersetzt");
    EXPECT_EQ(AppInfo::instance().name(), translated);
    AppInfo::instance().init_qapplication();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), translated);
    // The names Qt derives folders from stay untranslated.
    EXPECT_EQ(QCoreApplication::applicationName(), "kelvane");

    // The translator is a local object; removing it also shows that name() keeps no earlier
    // result.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(AppInfo::instance().name(), "Kelvane");
}
