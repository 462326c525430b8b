// Declarations on their own: constructors, the value a kind accepts, translated texts.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QPointF>
#include <QTranslator>

#include "editor/app/settings/setting.hpp"

using kelvane::app::settings::Setting;
using kelvane::app::utils::TranslatedString;

// Each row pairs a constructor call with the declaration it must produce, so the overload choice
// is checked too: "literal" has to become a String, although a const char* converts to bool by a
// built-in conversion and to QString only through a class, and the double 0.5 has to become a
// Float holding 0.5f.
TEST(Setting, ConstructorsFillTheDeclaration)
{
    struct Case
    {
        Setting setting;
        Setting::Type type;
        QVariant default_value;
        // -1 in both means unbounded, as in the rows that pass no limits.
        float min, max;
        int choice_count;
    };
    int effects = 0;
    const Case cases[] = {
        {Setting("info", "Info", "Some text"), Setting::Info, QVariant(), -1, -1, 0},
        {Setting("hidden", "", "", Setting::Internal, QByteArray("x")), Setting::Internal,
         QByteArray("x"), -1, -1, 0},
        {Setting("lang", "Language", "", Setting::String, "en",
                 QVariantMap{{"English", "en"}, {"Deutsch", "de"}}),
         Setting::String, QString("en"), -1, -1, 2},
        {Setting("name", "Name", "", QString("anon")), Setting::String, QString("anon"), -1, -1, 0},
        {Setting("name", "Name", "", "literal"), Setting::String, QString("literal"), -1, -1, 0},
        {Setting("flag", "Flag", "", true), Setting::Bool, true, -1, -1, 0},
        {Setting("width", "Width", "", 512, 0, 1000000, [&](const QVariant&) { ++effects; }),
         Setting::Int, 512, 0, 1000000, 0},
        {Setting("fps", "FPS", "", 60.f, 0.f, 1000.f), Setting::Float, 60.f, 0, 1000, 0},
        {Setting("ratio", "Ratio", "", 0.5, 0.0, 1.0), Setting::Float, 0.5f, 0, 1, 0},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.setting.slug.toStdString());
        EXPECT_EQ(c.setting.type, c.type);
        EXPECT_EQ(c.setting.default_value, c.default_value);
        // Equality alone lets numbers of different types match, such as the int 512 and the float
        // 512, so the type is compared as well.
        EXPECT_EQ(c.setting.default_value.metaType(), c.default_value.metaType());
        EXPECT_EQ(c.setting.min, c.min);
        EXPECT_EQ(c.setting.max, c.max);
        EXPECT_EQ(c.setting.choices.size(), c.choice_count);
    }
    // Rows 6 and 5, counted from 0, are "width", which passes a callback, and "flag", which passes
    // none. The count of 1 after this single call also shows that constructing the declaration ran
    // nothing.
    ASSERT_TRUE(cases[6].setting.side_effects);
    cases[6].setting.side_effects(1);
    EXPECT_EQ(effects, 1);
    EXPECT_FALSE(cases[5].setting.side_effects);
}

// get_variant returns a stored entry with its type unchanged, or the default when the kind cannot
// use it. The text "640" for an Int thus comes back as text, while a point for an Int gives the
// default.
TEST(Setting, GetVariantKeepsUsableEntriesUnconverted)
{
    struct Case
    {
        const char* what;
        Setting::Type type;
        QVariant stored; // invalid: no entry at all
        bool has_entry;
        QVariant expected; // invalid: the default
    };
    const Case cases[] = {
        {"no entry", Setting::Int, {}, false, {}},
        {"int as text from a file", Setting::Int, QString("640"), true, QString("640")},
        {"text abc for a bool", Setting::Bool, QString("abc"), true, QString("abc")},
        {"point for an int", Setting::Int, QPointF(1, 2), true, {}},
        {"invalid entry for an int", Setting::Int, QVariant(), true, {}},
        {"int for a float stays int", Setting::Float, 3, true, 3},
        {"colour text", Setting::Color, QString("#ff0000"), true, QString("#ff0000")},
        {"point for a colour", Setting::Color, QPointF(1, 2), true, {}},
        {"anything internal", Setting::Internal, QPointF(1, 2), true, QPointF(1, 2)},
        {"invalid internal", Setting::Internal, QVariant(), true, QVariant()},
        {"anything info", Setting::Info, QPointF(3, 4), true, QPointF(3, 4)},
        {"unknown kind", Setting::Type(9), QString("x"), true, {}},
    };
    // No row stores this text, so a returned default cannot be taken for an entry.
    const QVariant fallback = QString("the default");
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.what);
        Setting setting("key", "", "", c.type, fallback);
        QVariantMap values{{"other", 1}};
        if ( c.has_entry )
            values["key"] = c.stored;
        // An invalid expectation stands for the default, except for Internal, where an invalid
        // entry is itself returned.
        QVariant expected =
            c.expected.isValid() || c.type == Setting::Internal ? c.expected : fallback;
        QVariant got = setting.get_variant(values);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(got.metaType(), expected.metaType());
    }
}

// A text built from a char literal is translated at each call; one built from a QString is final
// and stays "Width" even with the translator installed; an empty source gives way to its `text`.
TEST(TranslatedString, SourceIsTranslatedInTheSettingsContext)
{
    TranslatedString source("Width");
    TranslatedString ready(QString("Width"));
    TranslatedString empty_source("");
    empty_source.text = "fallback";
    TranslatedString nothing;

    EXPECT_EQ(source.translated(), "Width");
    QTranslator translator;
    ASSERT_TRUE(translator.load(KV_TEST_QM));
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(source.translated(), "Breite");
    EXPECT_EQ(ready.translated(), "Width");
    EXPECT_EQ(empty_source.translated(), "fallback");
    EXPECT_EQ(nothing.translated(), "");
    QCoreApplication::removeTranslator(&translator);
    // With the translator removed the source text returns, so no translation was cached.
    EXPECT_EQ(source.translated(), "Width");
}
