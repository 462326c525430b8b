/*
 * Checks the properties that hold values, options or an embedded object: the traits derived from
 * their types, the conversion and validation of variants, the write sequence and the storage of
 * names. A write is judged by its returned bool, by the stored value, and by the property_changed
 * signal or the node's events log. Most nodes have no document; the sub-object test gives them one
 * because it checks that the embedded object shares it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QSignalSpy>

#include "test_nodes.hpp"

using namespace kelvane::model;

TEST(ValueProperty, TraitsFollowTheValueType)
{
    test::Node node(nullptr);
    EXPECT_EQ(node.uuid.traits(), (PropertyTraits{PropertyTraits::Uuid, PropertyTraits::ReadOnly}));
    EXPECT_EQ(node.name.traits(), (PropertyTraits{PropertyTraits::String, 0}));
    EXPECT_EQ(node.number.traits(), (PropertyTraits{PropertyTraits::Int, 0}));
    EXPECT_EQ(node.ratio.traits(), (PropertyTraits{PropertyTraits::Float, PropertyTraits::Visual}));
    EXPECT_EQ(node.mode.traits().type, PropertyTraits::Enum);
    // The type is that of the value, float; having options is only a flag beside it. In the same
    // way a list of objects below has the type Object and the flag List.
    EXPECT_EQ(node.size.traits(),
              (PropertyTraits{PropertyTraits::Float, PropertyTraits::OptionList}));
    EXPECT_EQ(node.ref.traits(),
              (PropertyTraits{PropertyTraits::Reference, PropertyTraits::Visual}));
    EXPECT_EQ(node.settings.traits(), (PropertyTraits{PropertyTraits::Object, 0}));
    EXPECT_EQ(
        node.children.traits(),
        (PropertyTraits{PropertyTraits::Object, PropertyTraits::List | PropertyTraits::Visual}));
    EXPECT_EQ(PropertyTraits::get_type<QByteArray>(), PropertyTraits::Bytes);
    EXPECT_EQ(PropertyTraits::get_type<QGradientStops>(), PropertyTraits::GradientStops);
    EXPECT_EQ(PropertyTraits::get_type<QVector2D>(), PropertyTraits::Vector2D);
}

// Writing an equal value is not skipped. Emitter entries give the new value and then the old: the
// first write goes from 0 to 4 and logs "4 0", the second logs "4 4".
TEST(ValueProperty, SameValueTwiceReportsTwice)
{
    test::Node node(nullptr);
    QSignalSpy spy(&node, &Object::property_changed);
    EXPECT_TRUE(node.number.set(4));
    EXPECT_TRUE(node.number.set(4));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(node.events.filter("emitter").join(';'), "emitter number 4 0;emitter number 4 4");
}

TEST(ValueProperty, ConversionAndValidation)
{
    test::Node node(nullptr);
    QSignalSpy spy(&node, &Object::property_changed);

    struct Case
    {
        QVariant input;
        bool accepted;
        int stored;
    };
    // The cases run in order on one node, and stored is the value after each: the first leaves 7,
    // the four refused ones keep it, and 8.0 replaces it. Text has to be a whole number to become
    // an int, so "7.5" is refused and not rounded.
    for ( const Case& c : std::initializer_list<Case>{
              {QVariant("7"), true, 7},
              {QVariant("7.5"), false, 7},
              {QVariant(-3), false, 7}, // refused by the validator
              {QVariant("abc"), false, 7},
              {QVariant(), false, 7},
              {QVariant(8.0), true, 8},
          } )
    {
        EXPECT_EQ(node.number.set_value(c.input), c.accepted) << c.input.toString().toStdString();
        EXPECT_EQ(node.number.get(), c.stored);
    }
    // One signal for each accepted case, 7 and 8; the refused ones emit nothing.
    EXPECT_EQ(spy.count(), 2);

    // valid_value has no side effects
    node.events.clear();
    EXPECT_FALSE(node.number.valid_value(-1));
    EXPECT_TRUE(node.number.valid_value(100));
    EXPECT_EQ(node.number.get(), 8);
    EXPECT_TRUE(node.events.isEmpty());
    EXPECT_EQ(spy.count(), 2);
}

// A reader can rely on the variant's type: an enumeration comes out as itself and not as int, and
// size as float although its options are ints.
TEST(ValueProperty, ValueHasExactlyThePropertyType)
{
    test::Node node(nullptr);
    EXPECT_EQ(node.ratio.value().metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(node.mode.value().metaType(), QMetaType::fromType<test::Node::Mode>());
    EXPECT_EQ(node.size.value().metaType(), QMetaType::fromType<float>());
}

TEST(ValueProperty, EnumerationsAcceptNumbersAndKeyNames)
{
    test::Node node(nullptr);
    EXPECT_TRUE(node.mode.set_value(2));
    EXPECT_EQ(node.mode.get(), test::Node::Second);
    EXPECT_TRUE(node.mode.set_value("Third"));
    EXPECT_EQ(node.mode.get(), test::Node::Third);
    // An unknown key name fails the conversion, so the earlier value stays.
    EXPECT_FALSE(node.mode.set_value("Nothing"));
    EXPECT_EQ(node.mode.get(), test::Node::Third);
}

TEST(ValueProperty, OptionLists)
{
    test::Node node(nullptr);
    QVariantList options = node.size.value_options();
    ASSERT_EQ(options.size(), 3);
    // Options keep the type they were listed with, here int, and are not converted to the
    // property's float.
    EXPECT_EQ(options[0].metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(options[2].toInt(), 24);
    EXPECT_EQ(node.size.option_flags(), OptionListPropertyBase::AnyValue);
    // The options restrict nothing.
    EXPECT_TRUE(node.size.set_value(13.5));
    EXPECT_EQ(node.size.get(), 13.5f);

    Object owner(nullptr);
    // A property given no source of options answers with an empty list.
    OptionListProperty<QString, QList<QString>> bare(&owner, "bare");
    EXPECT_TRUE(bare.value_options().isEmpty());
}

TEST(ValueProperty, AssignFromCopiesThroughTheWriteSequence)
{
    test::Node source(nullptr), dest(nullptr);
    source.number.set(5);
    dest.events.clear();
    EXPECT_TRUE(dest.number.assign_from(&source.number));
    EXPECT_EQ(dest.number.get(), 5);
    // The copy runs the hook and the emitter just as a direct set does, with 0 as the old value.
    EXPECT_EQ(dest.events, (QStringList{"hook number", "emitter number 5 0"}));

    // Time does not touch values.
    dest.number.set_time(10);
    dest.number.stretch_time(3);
    EXPECT_EQ(dest.number.get(), 5);
}

TEST(SubObjectProperty, CopiesValuesIntoTheEmbeddedObject)
{
    Document document;
    test::Node source(&document), dest(&document);
    source.settings->level.set(7);
    source.settings->label.set("copied");
    // Taken before the copy, so that the comparison below proves the embedded object was filled in
    // and not replaced; pointers to it stay valid across set_value.
    test::Settings* embedded = dest.settings.get();

    EXPECT_EQ(embedded->document(), &document);
    EXPECT_EQ(dest.settings.value().value<test::Settings*>(), embedded);
    EXPECT_TRUE(dest.settings.set_value(source.settings.value()));
    EXPECT_EQ(dest.settings.get(), embedded);
    EXPECT_EQ(embedded->level.get(), 7);
    EXPECT_EQ(embedded->label.get(), "copied");

    // No value, a value that is no object, a null pointer and an object of another class:
    // valid_value and set_value have to agree on refusing each.
    for ( const QVariant& refused :
          {QVariant(), QVariant(3), QVariant::fromValue<test::Settings*>(nullptr),
           QVariant::fromValue(static_cast<Object*>(&source))} )
    {
        EXPECT_FALSE(dest.settings.valid_value(refused));
        EXPECT_FALSE(dest.settings.set_value(refused));
    }
    EXPECT_EQ(embedded->level.get(), 7);

    // Time reaches the sub-object.
    dest.set_time(4);
    EXPECT_EQ(embedded->time(), 4);
}

// Properties of one name share one copy of it, which stays whatever becomes of the text
// the name was made from.
TEST(ValueProperty, NamesOutliveTheTextTheyWereMadeFrom)
{
    test::Node a(nullptr);
    test::Node b(nullptr);
    // Compares addresses, not text: both nodes refer to one stored string.
    EXPECT_EQ(&a.number.name(), &b.number.name());
    EXPECT_EQ(a.number.name(), QStringLiteral("number"));

    QString built = QStringLiteral("made_%1").arg(7);
    Property<int> made(nullptr, built, 0);
    built = QStringLiteral("changed");
    EXPECT_EQ(made.name(), QStringLiteral("made_7"));

    // Text the string does not own: the same place may hold another name later.
    char16_t text[] = u"first";
    // fromRawData copies nothing, so this name points straight into the array and is only as good
    // as the array's content.
    Property<int> first(nullptr, QString::fromRawData(reinterpret_cast<const QChar*>(text), 5), 0);
    // Overwrites the five characters in place, so the next name has the same address and length as
    // "first" but other text. Telling names apart by address alone would give "first" again.
    std::copy_n(u"other", 5, text);
    Property<int> other(nullptr, QString::fromRawData(reinterpret_cast<const QChar*>(text), 5), 0);
    EXPECT_EQ(first.name(), QStringLiteral("first"));
    EXPECT_EQ(other.name(), QStringLiteral("other"));
}
