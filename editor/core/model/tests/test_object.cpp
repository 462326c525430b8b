/*
 * Checks the behaviour that every model object shares: time, lookup of properties by name, the
 * order of change reports, transfer between documents, cloning and thread affinity. Most tests
 * build a node, act on it and then compare its events list, signal counts or captured log lines
 * with an exact expectation. ChangeRecorder writes signals into the same events list that the
 * node's own callbacks use, which makes the order between hooks, signals and emitters visible.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include "editor/app/log/logger.hpp"
#include "test_nodes.hpp"

using namespace kelvane::model;
using kelvane::app::log::Logger;
using kelvane::app::log::LogLine;

namespace {

/// Collects the lines logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // The logger is a shared instance that outlives the capture, and the lambda has no context
        // object to end the connection. The handle is kept so the destructor can cut it; otherwise
        // later log lines would be pushed into a destroyed vector.
        connection = QObject::connect(&Logger::instance(), &Logger::logged,
                                      [this](const LogLine& line) { lines.push_back(line); });
    }
    ~LogCapture() { QObject::disconnect(connection); }

    std::vector<LogLine> lines;

private:
    QMetaObject::Connection connection;
};

/// Records the order in which a node and its document report a change.
struct ChangeRecorder
{
    // The lambdas capture this without a context object, so the recorder has to stay alive for as
    // long as the node or document may report changes.
    ChangeRecorder(test::Node& node, Document* document) : node(node)
    {
        QObject::connect(&node, &Object::property_changed,
                         [this](const BaseProperty* prop, const QVariant& value) {
                             this->node.events << QString("property_changed %1 %2")
                                                      .arg(prop->name(), value.toString());
                         });
        QObject::connect(&node, &Object::visual_property_changed,
                         [this](const BaseProperty* prop, const QVariant&) {
                             this->node.events
                                 << QString("visual_property_changed %1").arg(prop->name());
                         });
        // A node without a document has no graphics to invalidate, so null is allowed and only the
        // node's two signals are recorded.
        if ( document )
            QObject::connect(document, &Document::graphics_invalidated,
                             [this] { this->node.events << "graphics_invalidated"; });
    }

    test::Node& node;
};

} // namespace

TEST(Object, TimeAndStretch)
{
    Object object(nullptr);
    EXPECT_EQ(object.time(), 0);
    object.set_time(12);
    EXPECT_EQ(object.time(), 12);
    object.stretch_time(2);
    EXPECT_EQ(object.time(), 24);

    // Properties are stretched first, then the object's own time.
    Document document;
    test::Node node(&document);
    node.set_time(3);
    // Setting the node's time also reaches its sub-object. That is why the order of stretching
    // matters: setting the node to 6 first would push 6 into settings, and stretching those
    // afterwards would give 12.
    EXPECT_EQ(node.settings->time(), 3);
    node.stretch_time(2);
    EXPECT_EQ(node.time(), 6);
    EXPECT_EQ(node.settings->time(), 6);
}

TEST(Object, RegistryInDeclarationOrder)
{
    test::Node node(nullptr);
    QStringList names;
    for ( BaseProperty* prop : node.properties() )
        names << prop->name();
    // uuid and name come from the base class and therefore stand first; the rest follows the
    // declarations in Node.
    EXPECT_EQ(names, (QStringList{"uuid", "name", "number", "ratio", "mode", "size", "ref",
                                  "settings", "children"}));
    EXPECT_EQ(node.get_property("number"), &node.number);
    EXPECT_TRUE(node.has("ratio"));
    // Lookup is case-sensitive.
    EXPECT_FALSE(node.has("Ratio"));
    EXPECT_EQ(node.type_name(), "Node");
    EXPECT_EQ(Object(nullptr).type_name(), "Object");
    EXPECT_EQ(Object(nullptr).object_name(), "Unknown Object");
}

TEST(Object, LaterRegistrationOfANameTakesTheLookup)
{
    Object object(nullptr);
    // Both properties register under one name. The list keeps both, but a lookup by name finds the
    // second, so set("twin", 5) leaves the first at 1. The first can still be reached through its
    // own object.
    Property<int> first(&object, "twin", 1);
    Property<int> second(&object, "twin", 2);
    EXPECT_EQ(object.properties().size(), 2u);
    EXPECT_EQ(object.get("twin").toInt(), 2);
    EXPECT_TRUE(object.set("twin", 5));
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(second.get(), 5);
}

TEST(Object, UnknownNamesAreNotErrors)
{
    test::Node node(nullptr);
    QSignalSpy spy(&node, &Object::property_changed);
    // A failed lookup shows only in the result: false from the setters, an invalid QVariant from
    // get and null from get_property. No change signal goes out.
    EXPECT_FALSE(node.set("missing", 1));
    EXPECT_FALSE(node.set_undoable("missing", 1));
    EXPECT_FALSE(node.get("missing").isValid());
    EXPECT_EQ(node.get_property("missing"), nullptr);
    EXPECT_EQ(spy.count(), 0);
}

TEST(Object, ChangeReportOrder)
{
    Document document;
    test::Node node(&document);
    ChangeRecorder recorder(node, &document);

    // The node's own virtual hook runs first, then outside receivers, and the property's emitter
    // last with the new value 3 and the old value 0.
    ASSERT_TRUE(node.set("number", 3));
    EXPECT_EQ(node.events,
              (QStringList{"hook number", "property_changed number 3", "emitter number 3 0"}));

    node.events.clear();
    // ratio carries the Visual trait, so two more reports come between property_changed and the
    // emitter: first the document's, then the node's. The value 0.25 is exact in binary, so its
    // text has no rounding noise.
    ASSERT_TRUE(node.set("ratio", 0.25));
    EXPECT_EQ(node.events,
              (QStringList{"hook ratio", "property_changed ratio 0.25", "graphics_invalidated",
                           "visual_property_changed ratio", "emitter ratio 0.25"}));
}

// Emissions are passed by while nobody listens: receivers connected later, again after a
// disconnection, or after every signal was disconnected at once, are still reached.
TEST(Object, ChangesReachReceiversConnectedAtAnyTime)
{
    test::Settings settings(nullptr);
    {
        // The spy disconnects when this scope ends, which leaves settings without a listener
        // before the next connection is made.
        QSignalSpy first(&settings, &Object::property_changed);
        settings.level.set(2);
        EXPECT_EQ(first.count(), 1);
    }
    int heard = 0;
    auto count = [&heard] { heard++; };

    QObject context;
    auto connection = QObject::connect(&settings, &Object::property_changed, &context, count);
    settings.level.set(3);
    EXPECT_EQ(heard, 1);

    QObject::disconnect(connection);
    settings.level.set(4);
    EXPECT_EQ(heard, 1);

    QObject::connect(&settings, &Object::property_changed, &context, count);
    // Null for signal, receiver and method cuts every connection of the sender, without going
    // through the individual handles. The change to 5 is therefore not counted.
    QObject::disconnect(&settings, nullptr, nullptr, nullptr);
    settings.level.set(5);
    EXPECT_EQ(heard, 1);

    // A fresh receiver hears the change to 6, while heard stays at 1 because the old connection
    // does not come back.
    QSignalSpy spy(&settings, &Object::property_changed);
    settings.level.set(6);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(heard, 1);
}

// The document tells of changed graphics only while someone listens, and every receiver
// connected at any time hears it, also after another one went or everything was disconnected.
TEST(Object, GraphicsChangesReachTheDocumentsReceivers)
{
    Document document;
    test::Node node(&document);
    EXPECT_FALSE(document.graphics_watched());
    // This change happens while nobody watches the document; the receivers connected below must
    // still hear the later ones. Each step sets a different ratio, so each is a real change.
    ASSERT_TRUE(node.set("ratio", 0.25));

    int heard = 0;
    QObject context;
    auto first = QObject::connect(&document, &Document::graphics_invalidated, &context,
                                  [&heard] { heard++; });
    QSignalSpy second(&document, &Document::graphics_invalidated);
    EXPECT_TRUE(document.graphics_watched());
    ASSERT_TRUE(node.set("ratio", 0.5));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(second.count(), 1);

    // Only one of two receivers goes, so the document still has to report: heard stays at 1 while
    // second rises to 2.
    QObject::disconnect(first);
    ASSERT_TRUE(node.set("ratio", 0.75));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(second.count(), 2);

    // This cuts the second spy as well, which is why it stays at 2 while the third counts the
    // change to 1.0.
    QObject::disconnect(&document, nullptr, nullptr, nullptr);
    QSignalSpy third(&document, &Document::graphics_invalidated);
    ASSERT_TRUE(node.set("ratio", 1.0));
    EXPECT_EQ(third.count(), 1);
    EXPECT_EQ(second.count(), 2);
}

TEST(Object, VisualChangeWithoutDocument)
{
    test::Node node(nullptr);
    ChangeRecorder recorder(node, nullptr);
    // The sequence is the same as with a document, minus graphics_invalidated.
    ASSERT_TRUE(node.ratio.set(1));
    EXPECT_EQ(node.events, (QStringList{"hook ratio", "property_changed ratio 1",
                                        "visual_property_changed ratio", "emitter ratio 1"}));
}

TEST(Object, UndoableChangeWithoutDocumentIsRefusedAndLogged)
{
    LogCapture log;
    test::Node node(nullptr);
    // An undoable change needs a document to take the command. Without one the call returns false,
    // the number keeps its default 0 and exactly one warning is logged, where an unknown name is
    // refused without a change signal.
    EXPECT_FALSE(node.set_undoable("number", 4));
    EXPECT_EQ(node.number.get(), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].severity, kelvane::app::log::Warning);
    EXPECT_EQ(log.lines[0].source, "Object");
}

TEST(Object, TransferCallsTheHookBeforeTheDocumentChanges)
{
    Document first, second;
    test::Node node(&first);
    auto child = std::make_unique<test::Node>(&first);
    test::Node* raw = node.children.insert(std::move(child));

    // One call moves the whole subtree: the node, its sub-object and its child all end in the
    // second document. The child's hook also still sees the first one, so the rule holds at each
    // level.
    node.transfer(&second);
    EXPECT_EQ(node.document_during_transfer, &first);
    EXPECT_EQ(node.document(), &second);
    EXPECT_EQ(node.settings->document(), &second);
    EXPECT_EQ(raw->document(), &second);
    EXPECT_EQ(raw->document_during_transfer, &first);
}

TEST(Object, CloneIntoAnotherClassLogsAndCopiesNothing)
{
    LogCapture log;
    test::Node source(nullptr);
    source.number.set(7);
    test::Other dest(nullptr);
    // Both classes have an int property called number, so a copy by name would have put 7 into
    // dest. The value 0 shows that the class check comes before any copying.
    source.clone_into(&dest);
    EXPECT_EQ(dest.number.get(), 0);

    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].severity, kelvane::app::log::Error);
    EXPECT_EQ(log.lines[0].source, "Object");
    EXPECT_EQ(log.lines[0].source_detail, "Node");
    EXPECT_EQ(log.lines[0].message, "trying to clone into Other from Node");
    EXPECT_EQ(log.lines[1].severity, kelvane::app::log::Info);
    EXPECT_EQ(log.lines[1].message,
              "make sure clone_covariant is implemented for Node or use KELVANE_OBJECT");
}

TEST(Object, CloneCopiesEveryPropertyDeeply)
{
    Document document;
    test::Node target(&document);
    test::Node source(&document);
    source.name.set("Source");
    source.number.set(9);
    source.mode.set(test::Node::Third);
    source.settings->level.set(4);
    source.ref.set(&target);
    auto child = std::make_unique<test::Node>(&document);
    child->number.set(2);
    source.children.insert(std::move(child));

    std::unique_ptr<Object> clone = source.clone_impl();
    auto copy = qobject_cast<test::Node*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->document(), &document);
    // The clone keeps the source's uuid, so the uuid alone does not tell the two apart.
    EXPECT_EQ(copy->uuid.get(), source.uuid.get());
    EXPECT_EQ(copy->name.get(), "Source");
    EXPECT_EQ(copy->number.get(), 9);
    EXPECT_EQ(copy->mode.get(), test::Node::Third);
    EXPECT_EQ(copy->settings->level.get(), 4);
    EXPECT_NE(copy->settings.get(), source.settings.get());
    // References are not cloned deeply: the copy points at the same target and registers as a user
    // of it. The target then has two users, the source's ref and the copy's ref.
    EXPECT_EQ(copy->ref.get(), &target);
    EXPECT_EQ(target.users().size(), 2u);
    ASSERT_EQ(copy->children.size(), 1);
    EXPECT_NE(copy->children[0], source.children[0]);
    EXPECT_EQ(copy->children[0]->number.get(), 2);

    ASSERT_EQ(copy->properties().size(), source.properties().size());
    for ( std::size_t i = 0; i < copy->properties().size(); i++ )
        EXPECT_EQ(copy->properties()[i]->name(), source.properties()[i]->name());

    // The typed copy and the plain object copy
    std::unique_ptr<test::Node> typed = source.clone_covariant();
    EXPECT_EQ(typed->number.get(), 9);
    Object plain(&document);
    std::unique_ptr<Object> plain_copy = plain.clone_impl();
    // Comparing meta-objects checks for exactly Object, where a cast would also accept a subclass.
    EXPECT_EQ(plain_copy->metaObject(), &Object::staticMetaObject);
}

TEST(Object, ObjectsLiveOnTheirDocumentsThread)
{
    QThread worker;
    worker.start();
    Document remote;
    // The document is moved while it is still empty; nodes created for it afterwards take over its
    // thread.
    remote.moveToThread(&worker);

    test::Node node(&remote);
    EXPECT_EQ(node.thread(), &worker);
    EXPECT_EQ(node.settings->thread(), &worker);

    // Transfer moves the object to the new document's thread.
    Document local;
    test::Node moved(&local);
    EXPECT_EQ(moved.thread(), QThread::currentThread());
    moved.transfer(&remote);
    EXPECT_EQ(moved.thread(), &worker);
    EXPECT_EQ(moved.settings->thread(), &worker);

    // The thread must have finished before the locals are destroyed: Qt aborts when a running
    // QThread is destroyed, and the objects that live on it are destroyed here from the test's
    // thread.
    worker.quit();
    worker.wait();
}
