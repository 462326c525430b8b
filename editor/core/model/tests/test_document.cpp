/*
 * Checks what a document offers its nodes and scripts: undo and redo, the current time, file
 * options, metadata, lookups and the index of node names. The name tests form the largest part.
 * They register names either directly or by naming nodes, then ask for the best name for a
 * suggestion, since the answer reveals the number stored for each base name. Signal spies count
 * notifications, which shows where setting an equal value still notifies and where it doesn't.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>

#include "editor/core/model/assets/assets.hpp"
#include "test_nodes.hpp"

using namespace kelvane::model;

// Both calls return false when there is no step to act on. One edit gives exactly one undo and one
// redo, and the redo restores the value 3.
TEST(Document, UndoAndRedoReportWhetherTheyActed)
{
    Document document;
    EXPECT_FALSE(document.undo());
    EXPECT_FALSE(document.redo());
    test::Node node(&document);
    node.set_undoable("number", 3);
    EXPECT_TRUE(document.undo());
    EXPECT_FALSE(document.undo());
    EXPECT_TRUE(document.redo());
    EXPECT_FALSE(document.redo());
    EXPECT_EQ(node.number.get(), 3);
}

TEST(Document, CurrentTimeReachesTheTreeAndAlwaysNotifies)
{
    Document document;
    QSignalSpy spy(&document, &Document::current_time_changed);
    document.set_current_time(5);
    document.set_current_time(5);
    // Two signals for one distinct value: setting the same time again still notifies.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(document.current_time(), 5);
    EXPECT_EQ(document.assets()->time(), 5);

    // Through the meta-object, as scripts do
    EXPECT_TRUE(document.setProperty("current_time", 8.0));
    EXPECT_EQ(document.current_time(), 8);
}

// The rounded time must reach the assets as well, with one signal for the stretch. For example, 3
// x 0.5 = 1.5 becomes 2 and -3 x 0.5 = -1.5 becomes -2, where rounding halves upwards would give
// -1.
TEST(Document, StretchTimeRoundsHalvesAwayFromZero)
{
    struct Case
    {
        double time, multiplier, expected;
    };
    for ( Case c :
          std::initializer_list<Case>{{3, 0.5, 2}, {-3, 0.5, -2}, {7, 2, 14}, {5, 0.3, 2}} )
    {
        Document document;
        document.set_current_time(c.time);
        QSignalSpy spy(&document, &Document::current_time_changed);
        document.stretch_time(c.multiplier);
        EXPECT_EQ(document.current_time(), c.expected) << c.time << " x " << c.multiplier;
        EXPECT_EQ(document.assets()->time(), c.expected);
        EXPECT_EQ(spy.count(), 1);
    }
}

// Recording starts switched off. As with the current time, the setter doesn't compare with the old
// value, so setting true twice gives two signals.
TEST(Document, RecordToKeyframe)
{
    Document document;
    QSignalSpy spy(&document, &Document::record_to_keyframe_changed);
    EXPECT_FALSE(document.record_to_keyframe());
    document.set_record_to_keyframe(true);
    document.set_record_to_keyframe(true);
    EXPECT_TRUE(document.record_to_keyframe());
    EXPECT_EQ(spy.count(), 2);
}

TEST(Document, IoOptionsAnnounceOnlyANewFileName)
{
    Document document("anim.deru");
    EXPECT_EQ(document.filename(), "anim.deru");
    EXPECT_EQ(document.property("filename").toString(), "anim.deru");
    QSignalSpy spy(&document, &Document::filename_changed);

    // A local copy: changes to it reach the document only through set_io_options().
    kelvane::io::Options options = document.io_options();
    options.settings["quality"] = 3;
    document.set_io_options(options);
    EXPECT_EQ(spy.count(), 0);
    // The new setting is stored even though no signal was sent, because the file name stayed the
    // same.
    EXPECT_EQ(document.io_options().settings["quality"], 3);

    // Differs from the old name only in its first letter's case, which is enough to count as a new
    // name.
    options.filename = "Anim.deru";
    document.set_io_options(options);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), "Anim.deru");
}

TEST(Document, IdentityMetadataAndAssets)
{
    Document first("same"), second("same");
    // Identity comes from the random id, not the file name, so two documents opened under one name
    // stay distinct.
    EXPECT_NE(first.uuid(), second.uuid());
    EXPECT_EQ(first.uuid().version(), QUuid::Random);
    ASSERT_NE(first.assets(), nullptr);
    EXPECT_EQ(first.assets()->document(), &first);
    EXPECT_EQ(first.property("assets").value<Object*>(), first.assets_obj());

    // metadata() gives access to the stored map itself, so this write shows up in the
    // meta-property without a call to set_metadata().
    first.metadata()["key"] = "value";
    EXPECT_EQ(first.property("metadata").toMap()["key"], "value");
    first.set_metadata({});
    EXPECT_TRUE(first.metadata().isEmpty());

    first.info().author = "me";
    first.info().keywords << "a";
    EXPECT_EQ(first.info().author, "me");
}

TEST(Document, NamesSplitAsTheirPatternSplitsThem)
{
    // Each name against what "^(.*) ([0-9]+)$" makes of it: the base and its number.
    static const QRegularExpression pattern(QStringLiteral("^(.*) ([0-9]+)$"));
    // Edge cases for the split. "Layer 1 2" has the base "Layer 1" and the number 2, and " 7" has
    // an empty base. "Layer 07" counts as 7, so the next name is "Layer 8". "Layer 4\n" still
    // matches, because $ also matches before a final line break, but "La\nyer 4" doesn't, because
    // the dot stops at one. Digits outside 0 to 9 and separators other than a plain space don't
    // match either.
    const char* const names[] = {"Layer 4",
                                 "Layer",
                                 "Layer 1 2",
                                 "7",
                                 " 7",
                                 "Layer  7",
                                 "Layer 07",
                                 "Layer 7 ",
                                 "Layer7",
                                 "Layer -7",
                                 "Big 99999999999999999999",
                                 "",
                                 " ",
                                 "Layer 4\n",
                                 "La\nyer 4",
                                 "Layer\t4",
                                 "Layer \u0664",
                                 "\u00c9tage 3",
                                 "Layer\u00a03",
                                 "Layer 3\r",
                                 "Layer 3\x7f"};
    for ( const char* text : names )
    {
        const QString name = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        const QRegularExpressionMatch match = pattern.match(name);
        bool ok = false;
        // Twenty nines don't fit in 64 bits, so toULongLong() clears ok. The number then counts as
        // 0 and the expected next name ends in 1.
        const quint64 number = match.hasMatch() ? match.captured(2).toULongLong(&ok) : 0;
        const QString base = match.hasMatch() ? match.captured(1) : name;
        Document document;
        test::Node node(&document);
        document.increase_node_name(name);
        // Registering the empty name is still exercised above; only the comparison is skipped.
        if ( name.isEmpty() )
            continue;
        // The name is now known, so the best name for it is its base with the next number.
        EXPECT_EQ(document.get_best_name(&node, name),
                  base + ' ' + QString::number((ok ? number : 0) + 1));
    }
}

TEST(Document, NameIndexAndBestNames)
{
    Document document;
    test::Node node(&document);
    // Without a suggestion the type name serves as the base, and a null node gives an empty name.
    EXPECT_EQ(document.get_best_name(&node), "Node");
    EXPECT_EQ(document.get_best_name(nullptr), "");
    document.set_best_name(nullptr, "x"); // nothing to do

    document.increase_node_name("Layer");
    document.increase_node_name("Layer 4");
    // The index keeps the highest number for a base, here 4, and offers the one after it.
    EXPECT_EQ(document.get_best_name(&node, "Layer"), "Layer 5");
    // The suggestion's own number is dropped: 9 is ignored and "Layer" goes on from 4 to 5.
    EXPECT_EQ(document.get_best_name(&node, "Layer 9"), "Layer 5");
    // A base that isn't in the index is returned unchanged, with no number added.
    EXPECT_EQ(document.get_best_name(&node, "Other"), "Other");

    // Only the highest number is given back.
    document.decrease_node_name("Layer 3");
    EXPECT_EQ(document.get_best_name(&node, "Layer"), "Layer 5");
    document.decrease_node_name("Layer 4");
    // Giving back 4 lowers the stored number by one, to 3, although "Layer 3" was never registered
    // here. The next name is therefore "Layer 4", not "Layer 1".
    EXPECT_EQ(document.get_best_name(&node, "Layer"), "Layer 4");

    // The greedy base: only the last number counts; overlong numbers count as 0.
    document.increase_node_name("Layer 1 2");
    EXPECT_EQ(document.get_best_name(&node, "Layer 1 7"), "Layer 1 3");
    document.increase_node_name("Big 99999999999999999999");
    EXPECT_EQ(document.get_best_name(&node, "Big"), "Big 1");
    document.increase_node_name(" 5");
    // The part before the space is empty, so " 1" and " 5" share the empty base and the next
    // number is 6.
    EXPECT_EQ(document.get_best_name(&node, " 1"), " 6");
    // Place markers in a base name are taken literally.
    document.increase_node_name("%1 2");
    EXPECT_EQ(document.get_best_name(&node, "%1"), "%1 3");

    document.set_best_name(&node, "Layer");
    EXPECT_EQ(node.name.get(), "Layer 4");
    // Naming registers the name at once, even outside any list.
    EXPECT_EQ(document.get_best_name(&node, "Layer"), "Layer 5");
}

// Runs two documents side by side: one names its node through set_best_name(), the other sets the
// same text on a node directly. Both must then suggest the same next name, after naming and again
// after the name is cleared. The last suggestion is one below the largest unsigned 64-bit value,
// so counting on from it soon reaches the limit.
TEST(Document, NamesGivenAreCountedAsNamesSetByHand)
{
    // A name handed out and given to its node at once is counted without being split
    // again: the count must be the one a name set by hand (other text) gets.
    const char* suggestions[] = {
        "Layer", "Layer 9", "Layer 1 7", " 1",  "Big 99999999999999999999", "%1",
        "Ünï 3", "a\nb 2",  "Tab\t 4",   "007", "x 18446744073709551614"};
    for ( const char* text : suggestions )
    {
        const QString suggestion = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        Document given, by_hand;
        test::Node given_node(&given);
        // Declared after the documents, so the nodes are destroyed before the documents they refer
        // to.
        std::vector<std::unique_ptr<test::Node>> nodes;
        for ( int round = 0; round < 3; round++ )
        {
            given.set_best_name(&given_node, suggestion);
            auto hand = std::make_unique<test::Node>(&by_hand);
            // A copy with text of its own.
            hand->name.set(
                QString(given_node.name.get().constData(), given_node.name.get().size()));
            EXPECT_EQ(given.get_best_name(&given_node, suggestion),
                      by_hand.get_best_name(hand.get(), suggestion));
            // Keeps the node alive, so the name is counted down by the renaming below and not by
            // the node's destruction.
            nodes.push_back(std::move(hand));
            // Renaming away from the name counts it down the same way too.
            given_node.name.set(QString());
            nodes.back()->name.set(QString());
            EXPECT_EQ(given.get_best_name(&given_node, suggestion),
                      by_hand.get_best_name(nodes.back().get(), suggestion));
        }
    }
}

TEST(Document, NamesFollowNodesInAndOutOfLists)
{
    Document document;
    test::Node owner(&document);
    auto make = [&](const QString& name) {
        auto node = std::make_unique<test::Node>(&document);
        node->name.set(name);
        return node;
    };
    owner.children.insert(make("Shape"));
    test::Node* third = owner.children.insert(make("Shape 3"));
    test::Node* fourth = owner.children.insert(make("Shape 4"));
    EXPECT_EQ(document.get_best_name(&owner, "Shape"), "Shape 5");

    // Holding the removed node keeps it alive, so what is tested is leaving the list, not
    // destruction. Number 3 isn't the highest, so the next name stays "Shape 5".
    auto taken = owner.children.remove(owner.children.find_index(third));
    EXPECT_EQ(document.get_best_name(&owner, "Shape"), "Shape 5");
    auto taken4 = owner.children.remove(owner.children.find_index(fourth));
    // Removing 4 lowers the stored number to 3. The gap left by "Shape 3" isn't filled, so the
    // next name is "Shape 4".
    EXPECT_EQ(document.get_best_name(&owner, "Shape"), "Shape 4");

    // Renaming moves the name in the index; renaming to the same name does nothing.
    test::Node* first = owner.children[0];
    QSignalSpy spy(first, &DocumentNode::name_changed);
    first->name.set("Shape");
    EXPECT_EQ(spy.count(), 0);
    first->name.set("Circle 2");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(document.get_best_name(&owner, "Circle"), "Circle 3");
}

// The searches include the root itself and compare names with regard to case. An empty type name
// matches every node in the tree, which here is the assets root alone.
TEST(Document, LookupsStartAtTheAssetsRoot)
{
    Document document;
    Assets* assets = document.assets();
    assets->name.set("root");
    EXPECT_EQ(document.find_by_uuid(assets->uuid.get()), assets);
    EXPECT_EQ(document.find_by_name("root"), assets);
    EXPECT_EQ(document.find_by_name("Root"), nullptr);
    EXPECT_EQ(document.find_by_uuid(QUuid::createUuid()), nullptr);
    QVariantList all = document.find_by_type_name("");
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].value<DocumentNode*>(), assets);
    EXPECT_EQ(document.find_by_type_name("Assets").size(), 1);
    EXPECT_TRUE(document.find_by_type_name("Layer").isEmpty());

    // Nodes outside the tree are not found.
    test::Node loose(&document);
    EXPECT_EQ(document.find_by_uuid(loose.uuid.get()), nullptr);
}

// Calls by method name, as a script would, which works only while these methods stay visible to
// the meta-object system. The node type is written with its namespace because the argument macros
// record the type name as spelled.
TEST(Document, InvokablesForScripts)
{
    Document document;
    document.assets()->name.set("root");
    DocumentNode* found = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(&document, "find_by_name",
                                          Q_RETURN_ARG(kelvane::model::DocumentNode*, found),
                                          Q_ARG(QString, "root")));
    EXPECT_EQ(found, document.assets());

    QString best;
    // Leaves out the suggestion, so the call relies on the meta-object offering the shorter form
    // that comes with a default argument.
    ASSERT_TRUE(QMetaObject::invokeMethod(&document, "get_best_name", Q_RETURN_ARG(QString, best),
                                          Q_ARG(kelvane::model::DocumentNode*, document.assets())));
    EXPECT_EQ(best, "Assets");

    // Starts as true so that the false checked below can only come from the call.
    bool undone = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(&document, "undo", Q_RETURN_ARG(bool, undone)));
    EXPECT_FALSE(undone);
}
