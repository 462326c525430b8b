/*
 * Drives the assets root through Qt's meta-object system instead of direct C++ calls. The first
 * two tests look at the declared properties and method signatures, the others invoke the
 * operations by name. Results come back through typed return arguments and are compared with the
 * lists and the undo stack, so a call by name has to leave the same history as a direct one.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QMetaProperty>
#include <QTemporaryDir>

#include "editor/core/model/assets/asset_lists.hpp"
#include "test_support.hpp"

using namespace kelvane::model;

// Scripts reach the assets root only through its meta-object: these tests call the creation
// operations by name, as the script bridge does, and check what lands in the lists.

TEST(AssetsScript, ListsAreReadOnlyPropertiesInOrder)
{
    Document document;
    Assets* assets = document.assets();
    // Pairs each property name with the object that the C++ getter returns, so that both ways must
    // lead to the same list.
    const std::vector<std::pair<const char*, QObject*>> lists = {
        {"colors", assets->colors()},
        {"images", assets->images()},
        {"gradient_colors", assets->gradient_colors()},
        {"gradients", assets->gradients()},
        {"compositions", assets->compositions()},
        {"fonts", assets->fonts()}};
    const QMetaObject* meta = assets->metaObject();
    for ( const auto& [name, list] : lists )
    {
        const int index = meta->indexOfProperty(name);
        ASSERT_NE(index, -1) << name;
        EXPECT_FALSE(meta->property(index).isWritable()) << name;
        QObject* read = assets->property(name).value<QObject*>();
        EXPECT_EQ(read, list) << name;
        // setProperty() returns false for a property without a writer, so a script cannot replace
        // or clear a list.
        EXPECT_FALSE(assets->setProperty(name, QVariant::fromValue<QObject*>(nullptr))) << name;
    }
    // Declared in the order of the lists, after the node's own properties.
    EXPECT_EQ(meta->indexOfProperty("fonts") - meta->indexOfProperty("colors"), 5);

    // What a script reads from the list it gets: its elements, and the class-info naming them.
    NamedColor* color = assets->add_color(Qt::red);
    QObject* colors = assets->property("colors").value<QObject*>();
    // The elements arrive as a variant list, and value(0) gives an invalid variant instead of
    // failing if the list is empty.
    EXPECT_EQ(colors->property("values").toList().value(0).value<NamedColor*>(), color);
    // The element type cannot be seen from a variant list, so the list's class declares it in a
    // class-info entry under the property's name.
    const int info = colors->metaObject()->indexOfClassInfo("values");
    ASSERT_NE(info, -1);
    EXPECT_STREQ(colors->metaObject()->classInfo(info).value(), "property list NamedColor");
}

TEST(AssetsScript, CreationOperationsAreInvokableWithTheirDefaults)
{
    const QMetaObject* meta = &Assets::staticMetaObject;
    // The meta-object has a separate entry for each shorter form that a default argument allows,
    // so both forms are looked up. indexOfMethod() compares normalised text: no spaces and no
    // parameter names.
    for ( const char* signature :
          {"add_color(QColor,QString)", "add_color(QColor)", "add_image_file(QString,bool)",
           "add_image(QImage,QString)", "add_image(QImage)", "add_gradient_colors(int)",
           "add_gradient_colors()", "add_gradient(int)", "add_gradient()", "add_font(QByteArray)",
           "font_by_index(int)"} )
        EXPECT_NE(meta->indexOfMethod(signature), -1) << signature;
    // This operation bypasses the undo stack and must stay out of reach of scripts.
    EXPECT_EQ(meta->indexOfMethod("add_comp_no_undo()"), -1);
}

TEST(AssetsScript, ColoursAndGradientsByNameAreUndoable)
{
    Document document;
    Assets* assets = document.assets();

    NamedColor* color = nullptr;
    // The return type is written with its namespace because Q_RETURN_ARG passes this very text on
    // as the type's name. invokeMethod() returns true when the method was found and called, which
    // says nothing about the result, so the pointer is checked separately.
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_color",
                                          Q_RETURN_ARG(kelvane::model::NamedColor*, color),
                                          Q_ARG(QColor, QColor(Qt::red))));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->color.get(), QColor(Qt::red));
    EXPECT_EQ(color->name.get(), "");
    EXPECT_EQ(document.undo_stack().text(0), "Create Unnamed Color");

    NamedColor* named = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_color",
                                          Q_RETURN_ARG(kelvane::model::NamedColor*, named),
                                          Q_ARG(QColor, QColor(Qt::blue)), Q_ARG(QString, "Sky")));
    EXPECT_EQ(assets->colors()->values.find_index(named), 1);

    Gradient* last = nullptr;
    Gradient* first = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_gradient",
                                          Q_RETURN_ARG(kelvane::model::Gradient*, last)));
    // Created second but inserted at 0, so it pushes the earlier gradient to position 1.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        assets, "add_gradient", Q_RETURN_ARG(kelvane::model::Gradient*, first), Q_ARG(int, 0)));
    EXPECT_EQ(assets->gradients()->values.find_index(first), 0);
    EXPECT_EQ(assets->gradients()->values.find_index(last), 1);

    // A script's index past the end or below -1 puts the gradient last, and undo still finds it.
    for ( int index : {99, -5} )
    {
        Gradient* far = nullptr;
        ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_gradient",
                                              Q_RETURN_ARG(kelvane::model::Gradient*, far),
                                              Q_ARG(int, index)));
        // Two gradients exist already, so the last place is 2 for both indexes.
        EXPECT_EQ(assets->gradients()->values.find_index(far), 2) << index;
        document.undo();
        EXPECT_EQ(assets->gradients()->values.size(), 2) << index;
    }

    GradientColors* stops = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_gradient_colors",
                                          Q_RETURN_ARG(kelvane::model::GradientColors*, stops)));
    ASSERT_NE(stops, nullptr);
    EXPECT_EQ(assets->gradient_colors()->values.size(), 1);

    // Two colours, two gradients and one set of gradient colours. The two gradients undone in the
    // loop do not count, because each was dropped from the stack by the next command pushed.
    EXPECT_EQ(document.undo_stack().count(), 5);
    document.undo();
    EXPECT_EQ(assets->gradient_colors()->values.size(), 0);
    // Reverts the insertion at 0, so the gradient created earlier moves back to the front.
    document.undo();
    EXPECT_EQ(assets->gradients()->values.find_index(first), -1);
    EXPECT_EQ(assets->gradients()->values[0], last);
    // This undo and the next take back the remaining gradient and the colour "Sky", leaving the
    // red one.
    document.undo();
    document.undo();
    EXPECT_EQ(assets->colors()->values.size(), 1);
    EXPECT_EQ(assets->colors()->values[0], color);
    document.redo();
    EXPECT_EQ(assets->colors()->values.size(), 2);
}

TEST(AssetsScript, ImagesByNameFromPixelsAndFiles)
{
    Document document;
    Assets* assets = document.assets();
    QImage pixels(4, 3, QImage::Format_RGB32);
    pixels.fill(Qt::green);

    Bitmap* stored = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(
        assets, "add_image", Q_RETURN_ARG(kelvane::model::Bitmap*, stored), Q_ARG(QImage, pixels)));
    ASSERT_NE(stored, nullptr);
    // No format was passed, so this is the default.
    EXPECT_EQ(stored->format.get(), "png");
    EXPECT_EQ(stored->image().size(), QSize(4, 3));

    QTemporaryDir dir;
    const QString path = dir.filePath("green.png");
    ASSERT_TRUE(pixels.save(path));
    Bitmap* linked = nullptr;
    // The last argument asks for a link to the file instead of embedding it.
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_image_file",
                                          Q_RETURN_ARG(kelvane::model::Bitmap*, linked),
                                          Q_ARG(QString, path), Q_ARG(bool, false)));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(assets->images()->values.find_index(linked), 1);

    // A file that gives no image creates nothing and leaves the history alone.
    Bitmap* missing = stored;
    ASSERT_TRUE(QMetaObject::invokeMethod(
        assets, "add_image_file", Q_RETURN_ARG(kelvane::model::Bitmap*, missing),
        Q_ARG(QString, dir.filePath("none.png")), Q_ARG(bool, true)));
    EXPECT_EQ(missing, nullptr);
    // One command for each of the two images that were created.
    EXPECT_EQ(document.undo_stack().count(), 2);

    document.undo();
    document.undo();
    EXPECT_EQ(assets->images()->values.size(), 0);
}

TEST(AssetsScript, FontsByNameAreEmbeddedOnce)
{
    Document document;
    Assets* assets = document.assets();
    const QByteArray bytes = kelvane::test::read_file(kelvane::test::dejavu_dir + "DejaVuSans.ttf");
    ASSERT_FALSE(bytes.isEmpty());

    EmbeddedFont* font = nullptr;
    EmbeddedFont* again = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_font",
                                          Q_RETURN_ARG(kelvane::model::EmbeddedFont*, font),
                                          Q_ARG(QByteArray, bytes)));
    // The second call has to return the first entry without a new command, as the count of 1
    // shows.
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "add_font",
                                          Q_RETURN_ARG(kelvane::model::EmbeddedFont*, again),
                                          Q_ARG(QByteArray, bytes)));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(again, font);
    EXPECT_EQ(document.undo_stack().count(), 1);

    EmbeddedFont* found = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "font_by_index",
                                          Q_RETURN_ARG(kelvane::model::EmbeddedFont*, found),
                                          Q_ARG(int, font->database_index())));
    EXPECT_EQ(found, font);
    // found still points at the font from the lookup before, so a null afterwards shows that the
    // result was written.
    ASSERT_TRUE(QMetaObject::invokeMethod(assets, "font_by_index",
                                          Q_RETURN_ARG(kelvane::model::EmbeddedFont*, found),
                                          Q_ARG(int, 987654)));
    EXPECT_EQ(found, nullptr);

    // One undo is enough to empty the list, since the repeated call left nothing on the stack.
    document.undo();
    EXPECT_EQ(assets->fonts()->values.size(), 0);
}
