/*
 * Checks that classes can be built from their type names and that their properties are published
 * through Qt's meta-object system. Registration happens through macros at namespace scope, before
 * the tests run, and the tests then ask the factory for objects by name. The later tests look at
 * the class-info and meta-properties of the test node, and read and write its properties through
 * them.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QMetaClassInfo>

#include "editor/core/model/assets/assets.hpp"
#include "test_nodes.hpp"

using namespace kelvane::model;

namespace dup_a {
// Shares its unqualified name with the class in the next namespace, so that the two registrations
// compete for one factory entry.
class Twin : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(Twin)
public:
    using Object::Object;
    int which() const { return 1; }
};
} // namespace dup_a

namespace dup_b {
class Twin : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(Twin)
public:
    using Object::Object;
};
} // namespace dup_b

// Registered in this order: the first class named Twin wins.
KELVANE_OBJECT_REGISTER(dup_a::Twin)
KELVANE_OBJECT_REGISTER(dup_b::Twin)

TEST(Factory, BuildsRegisteredClassesByTypeName)
{
    Document document;
    for ( QString name : {"Assets", "Node", "Other", "Root", "Settings"} )
    {
        // The factory hands over a raw pointer, which the caller has to own.
        std::unique_ptr<Object> object(Factory::static_build(name, &document));
        ASSERT_TRUE(object) << name.toStdString();
        EXPECT_EQ(object->type_name(), name);
        EXPECT_EQ(object->document(), &document);

        // The round trip: an object's type name builds an object of the same class.
        std::unique_ptr<Object> again(Factory::static_build(object->type_name(), nullptr));
        // Building works without a document too, as the null argument above shows.
        ASSERT_TRUE(again);
        EXPECT_EQ(again->metaObject(), object->metaObject());
    }
}

// Names must match exactly: a namespace prefix, different case or a stray space gives null. So do
// the base classes Object and DocumentNode, and Document itself.
TEST(Factory, UnknownNamesGiveNull)
{
    Document document;
    for ( QString name : {"", "kelvane::model::Assets", "assets", "Object", "DocumentNode",
                          "Document", " Node", "Node "} )
        EXPECT_EQ(Factory::static_build(name, &document), nullptr) << name.toStdString();
}

TEST(Factory, FirstRegistrationOfANameWins)
{
    // The flag is true for both classes, so it doesn't tell which of them won the name.
    EXPECT_TRUE(dup_a::Twin::_reg);
    EXPECT_TRUE(dup_b::Twin::_reg);
    std::unique_ptr<Object> twin(Factory::static_build("Twin", nullptr));
    ASSERT_TRUE(twin);
    // Compares meta-objects because the name "Twin" can't tell the two classes apart.
    EXPECT_EQ(twin->metaObject(), &dup_a::Twin::staticMetaObject);
}

// Keeps what follows the last "::", so "kelvane::model::Group" gives "Group", and a name without a
// namespace is returned whole. The meta-object overload does the same with the class name.
TEST(Factory, NakedTypeName)
{
    EXPECT_EQ(detail::naked_type_name(QString("kelvane::model::Group")), "Group");
    EXPECT_EQ(detail::naked_type_name(QString("Group")), "Group");
    EXPECT_EQ(detail::naked_type_name(&test::Node::staticMetaObject), "Node");
    EXPECT_EQ(detail::naked_type_name(&QObject::staticMetaObject), "QObject");
}

namespace {

// Returns a null string when the entry is missing, so a property that wasn't published shows up as
// a failed comparison in the caller.
QString class_info(const QMetaObject& meta, const char* name)
{
    int index = meta.indexOfClassInfo(name);
    return index == -1 ? QString() : QString::fromUtf8(meta.classInfo(index).value());
}

} // namespace

TEST(Factory, ClassInfoPublishesEveryPropertyKind)
{
    const QMetaObject& meta = test::Node::staticMetaObject;
    // The text holds the kind of property and then its type. A plain value has only the type,
    // while references and lists put "ref" or "list" before the class they point to or hold.
    struct Case
    {
        const char* name;
        const char* info;
    };
    for ( Case c : std::initializer_list<Case>{
              {"uuid", "property QUuid"},
              {"name", "property QString"},
              {"number", "property int"},
              {"ratio", "property float"},
              {"mode", "property kelvane::model::test::Node::Mode"},
              {"size", "property float"},
              {"ref", "property ref kelvane::model::test::Node"},
              {"children", "property list kelvane::model::test::Node"},
          } )
        EXPECT_EQ(class_info(meta, c.name), c.info) << c.name;

    // Sub-objects publish a meta-property but no class-info.
    EXPECT_EQ(meta.indexOfClassInfo("settings"), -1);
    // Also checks that the -1 above comes from the missing class-info and not from a missing
    // property.
    EXPECT_NE(meta.indexOfProperty("settings"), -1);
}

TEST(Factory, MetaPropertiesReadAndWriteThroughTheModel)
{
    Document document;
    test::Node node(&document);
    test::Node target(&document);

    // The QObject:: prefix makes sure that Qt's own access by name is used, whatever Node declares
    // under the same names.
    EXPECT_EQ(node.QObject::property("number").toInt(), 0);
    EXPECT_TRUE(node.QObject::setProperty("number", 5));
    EXPECT_EQ(node.number.get(), 5);
    EXPECT_EQ(document.undo_stack().count(), 1); // written through the undo stack

    EXPECT_TRUE(node.QObject::setProperty("ref", QVariant::fromValue(&target)));
    EXPECT_EQ(node.ref.get(), &target);
    EXPECT_EQ(node.QObject::property("ref").value<test::Node*>(), &target);
    // Setting the reference adds a second undo step instead of merging with the number's.
    EXPECT_EQ(document.undo_stack().count(), 2);

    // The variant carries the address of the embedded object, so both sides are the same pointer.
    EXPECT_EQ(node.QObject::property("settings").value<test::Settings*>(), node.settings.get());

    auto child = std::make_unique<test::Node>(&document);
    test::Node* raw = node.children.insert(std::move(child));
    QVariantList children = node.QObject::property("children").toList();
    // Stops the test on a wrong size, before the element is read below.
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].value<test::Node*>(), raw);

    // Read-only meta-properties refuse writes.
    EXPECT_FALSE(node.QObject::setProperty("uuid", QUuid::createUuid()));
    // setProperty() reports the refusal by returning false.
    EXPECT_FALSE(node.QObject::setProperty("children", QVariantList{}));
}

#include "test_factory.moc"
