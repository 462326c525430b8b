// The drawable reader: sizes, colours and resources, groups and paths, styles and animators.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

#include "avd_fixture.hpp"

using namespace kelvane;
using namespace kelvane::model;
using avd_test::open_avd;
using avd_test::vector;

namespace {

// Gives null both when the index is past the end and when the element there is of another type, so
// one ASSERT_TRUE on the result checks position and type together. Negative indexes are not
// checked for; the callers here pass constants from 0 up.
template <class T>
T* at(ObjectListProperty<ShapeElement>& list, int index)
{
    // The size test comes first so that the list is never indexed past its end; qobject_cast then
    // turns a wrong type into null instead of a bad pointer.
    return index < list.size() ? qobject_cast<T*>(list[index]) : nullptr;
}

// Null when the import produced no composition or when its first shape is not a Layer. An imported
// vector drawing becomes one Layer directly under the composition, which is why nearly all the
// tests start from here.
Layer* first_layer(const avd_test::Opened& opened)
{
    return opened.comp() ? at<Layer>(opened.comp()->shapes, 0) : nullptr;
}

/// The group made for the first path of the drawing.
Group* first_path(const avd_test::Opened& opened)
{
    Layer* layer = first_layer(opened);
    return layer ? at<Group>(layer->shapes, 0) : nullptr;
}

// Creates the parent folders first, so tests can write nested paths such as res/drawable/b.xml in
// one call. It returns void because ASSERT_TRUE needs a void function; a failed open ends this
// helper but not the test that called it. The file is closed, and so flushed, when the QFile goes
// out of scope, so its content is complete before a reader opens it.
void write_file(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

// Runs one small drawing through a table of root attributes and checks the composition size and
// the scale put on the layer. The size belongs to the composition, while the viewport is expressed
// as the layer's transform, so path coordinates can stay in viewport units.
TEST(AvdImport, SizeAndViewportScale)
{
    struct Case
    {
        const char* attributes;
        QVariantMap settings;
        QSize size;
        QVector2D scale;
    };
    // Returns its argument unchanged; its parentheses enclose the adjacent literals that are
    // joined into one string for a case.
    const auto attrs = [](const char* text) { return text; };
    // In order: 24 over a viewport of 48 gives a scale of 0.5. Without width and height the
    // viewport itself is the size, at scale 1. A viewport lacking one side, or with a side of 0,
    // gives no usable ratio, so the scale stays 1 and nothing is divided by zero. With forced_size
    // 512 by 512 and a viewport of 24 by 48, the ratios are 21.33 and 10.67; the smaller is used
    // on both axes, so the drawing fits without being stretched.
    const Case cases[] = {
        {attrs("android:width='24dp' android:height='24dp' android:viewportWidth='48' "
               "android:viewportHeight='48'"),
         {},
         {24, 24},
         {0.5, 0.5}},
        {attrs("android:viewportWidth='100' android:viewportHeight='50'"), {}, {100, 50}, {1, 1}},
        {attrs("android:width='30' android:height='20' android:viewportWidth='60'"),
         {},
         {30, 20},
         {1, 1}},
        {attrs("android:width='30' android:height='20' android:viewportWidth='0' "
               "android:viewportHeight='10'"),
         {},
         {30, 20},
         {1, 1}},
        {attrs("android:viewportWidth='24' android:viewportHeight='48'"),
         {{QStringLiteral("forced_size"), QSize(512, 512)}},
         {512, 512},
         {float(512.0 / 48), float(512.0 / 48)}},
    };
    for ( const Case& c : cases )
    {
        // The root element is written out here, not made with vector(), so that the size
        // attributes are exactly those of the case. Android attributes are told by their
        // namespace, hence the xmlns declaration.
        const QByteArray data =
            QByteArray("<vector xmlns:android='http://schemas.android.com/apk/res/android' ") +
            c.attributes + "><path android:pathData='M0,0 L10,10'/></vector>";
        auto opened = open_avd(data, QStringLiteral("v.xml"), c.settings);
        ASSERT_TRUE(opened.ok) << c.attributes;
        EXPECT_EQ(QSize(opened.comp()->width.get(), opened.comp()->height.get()), c.size)
            << c.attributes;
        // Stops the test before the layer is dereferenced below; an EXPECT would carry on into a
        // null pointer.
        ASSERT_TRUE(first_layer(opened));
        const QVector2D scale = first_layer(opened)->transform->scale.get();
        // Compared with a tolerance because 512 / 48 = 10.666... has no exact float value.
        EXPECT_NEAR(scale.x(), c.scale.x(), 1e-4) << c.attributes;
        EXPECT_NEAR(scale.y(), c.scale.y(), 1e-4) << c.attributes;
        // No animation: the default range of 180 frames, on the composition and its layers.
        EXPECT_EQ(opened.comp()->animation->last_frame.get(), 180);
        EXPECT_EQ(first_layer(opened)->animation->last_frame.get(), 180);
    }
}

// The name on the root element goes to both the composition and its layer. Without one the two
// differ: the composition stays unnamed, while the layer reads as the human name of its type.
TEST(AvdImport, NamesOfCompositionAndLayer)
{
    auto named = open_avd(vector({}, QStringLiteral("android:name='Icon'")));
    EXPECT_EQ(named.comp()->name.get(), QStringLiteral("Icon"));
    EXPECT_EQ(first_layer(named)->name.get(), QStringLiteral("Icon"));
    auto unnamed = open_avd(vector({}));
    EXPECT_EQ(unnamed.comp()->name.get(), QString());
    EXPECT_EQ(first_layer(unnamed)->name.get(), first_layer(unnamed)->type_name_human());
}

TEST(AvdImport, MalformedXmlIsOneError)
{
    // Both elements are left open, so parsing fails at the end of the single line. The data is
    // passed in directly, so the path need not exist; it serves to name the source in messages.
    auto opened = open_avd("<vector><path>", QStringLiteral("/some/folder/broken.icon.xml"));
    EXPECT_FALSE(opened.ok);
    ASSERT_EQ(opened.messages.size(), 1);
    EXPECT_TRUE(opened.messages[0].startsWith(QLatin1String("E: broken:1:")))
        << opened.messages[0].toStdString();
    EXPECT_TRUE(opened.messages[0].contains(QLatin1String(": XML Parse Error: ")));
    EXPECT_EQ(opened.comp(), nullptr);
}

TEST(AvdImport, ColoursInAndroidOrderAndThemes)
{
    struct Case
    {
        const char* text;
        QColor color;
    };
    // Android writes alpha before red, green and blue, so #80ff0000 is red at alpha 0x80 = 128,
    // not a colour ending in zero alpha. Short forms double each digit: #8f00 reads as alpha 0x88,
    // red 0xff, green 0 and blue 0. Forms without alpha are opaque.
    const Case cases[] = {
        {"#80ff0000", QColor(255, 0, 0, 128)},
        {"#8f00", QColor(255, 0, 0, 0x88)},
        {"#f00", QColor(255, 0, 0)},
        {"#ff0000", QColor(255, 0, 0)},
    };
    for ( const Case& c : cases )
    {
        auto opened = open_avd(
            vector(QStringLiteral("<path android:fillColor='%1' android:pathData='M0,0h5v5z'/>")
                       .arg(c.text)));
        // A path's group holds its fill at index 0 and its stroke at index 1, followed by a trim
        // if there is one and then the sub-paths. The indexes used throughout these tests rest on
        // that order.
        Fill* fill = at<Fill>(first_path(opened)->shapes, 0);
        ASSERT_TRUE(fill) << c.text;
        EXPECT_EQ(fill->color.get(), c.color) << c.text;
    }

    // The three spellings ?android:attr/colorAccent, ?attr/colorAccent and ?colorAccent name the
    // same theme colour. A theme name without a known value, such as myBrandColor, still gets a
    // swatch, in black, and raises no warning.
    auto themed = open_avd(vector(QStringLiteral(
        "<path android:fillColor='?android:attr/colorAccent' android:pathData='M0,0h5v5z'/>"
        "<path android:fillColor='?attr/colorAccent' android:strokeColor='?colorAccent' "
        "android:pathData='M0,0h5v5z'/>"
        "<path android:fillColor='?attr/myBrandColor' android:pathData='M0,0h5v5z'/>")));
    EXPECT_TRUE(themed.warnings().isEmpty()) << themed.warnings().join(u'\n').toStdString();
    // An undo step left by the import would let the user undo part of the opened drawing and
    // remove swatches its styles still refer to.
    EXPECT_EQ(themed.document->undo_stack().count(), 0)
        << "the swatches made come with no undo step";
    auto& shapes = first_layer(themed)->shapes;
    // A style linked to a shared colour or gradient holds it in use; the cast to NamedColor tells
    // a swatch from a gradient.
    auto accent = qobject_cast<NamedColor*>(at<Fill>(at<Group>(shapes, 0)->shapes, 0)->use.get());
    ASSERT_TRUE(accent);
    EXPECT_EQ(accent->color.get(), QColor(0x80, 0xcb, 0xc4));
    // Compares pointers, not colours: fills and strokes naming the same theme colour must link to
    // one swatch, so that editing it changes them all. Equal copies would fail here.
    EXPECT_EQ(at<Fill>(at<Group>(shapes, 1)->shapes, 0)->use.get(), accent);
    EXPECT_EQ(at<Stroke>(at<Group>(shapes, 1)->shapes, 1)->use.get(), accent);
    auto brand = qobject_cast<NamedColor*>(at<Fill>(at<Group>(shapes, 2)->shapes, 0)->use.get());
    ASSERT_TRUE(brand);
    EXPECT_EQ(brand->color.get(), QColor(Qt::black));
}

TEST(AvdImport, GradientResourcesFilesAndInline)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The gradient gives startX and endX but no Y values, which then count as 0, and it has both
    // end colours and an item, to show how the two kinds of stop are combined.
    write_file(
        dir.filePath(QStringLiteral("color/grad.xml")),
        "<gradient xmlns:android='http://schemas.android.com/apk/res/android' android:type='sweep'"
        " android:startColor='#ffff0000' android:endColor='#ff0000ff' android:startX='1' "
        "android:endX='20'>"
        "<item android:offset='0.25' android:color='#ff00ff00'/></gradient>");
    // Five paths: two share the gradient file, one as fill and one as stroke; one carries its
    // gradient inline through aapt:attr; two name a resource that does not exist. @color/grad is
    // found as color/grad.xml under the folder of icon.xml.
    write_file(dir.filePath(QStringLiteral("icon.xml")),
               vector(QStringLiteral(
                   "<path android:fillColor='@color/grad' android:pathData='M0,0h5v5z'/>"
                   "<path android:strokeColor='@color/grad' android:pathData='M0,0h5v5z'/>"
                   "<path android:pathData='M0,0h5v5z'><aapt:attr name='android:fillColor'>"
                   "<gradient android:type='Radial' android:startColor='#ffffffff' "
                   "android:endColor='#ff000000'/></aapt:attr></path>"
                   "<path android:fillColor='@color/missing' android:pathData='M0,0h5v5z'/>"
                   "<path android:fillColor='@color/missing' android:pathData='M0,0h5v5z'/>")));

    // Opened from disk, unlike the tests that pass bytes, because references are looked up
    // relative to the drawing's own file.
    auto opened = avd_test::open_avd_file(dir.filePath(QStringLiteral("icon.xml")));
    ASSERT_TRUE(opened.ok);
    auto& shapes = first_layer(opened)->shapes;
    auto shared = qobject_cast<Gradient*>(at<Fill>(at<Group>(shapes, 0)->shapes, 0)->use.get());
    ASSERT_TRUE(shared);
    // The second path uses the file as its stroke, at index 1, and gets the very object the first
    // path's fill has: a resource is turned into a gradient once and then shared.
    EXPECT_EQ(at<Stroke>(at<Group>(shapes, 1)->shapes, 1)->use.get(), shared);
    EXPECT_EQ(shared->type.get(), Gradient::Conical);
    EXPECT_EQ(shared->start_point.get(), QPointF(1, 0));
    EXPECT_EQ(shared->end_point.get(), QPointF(20, 0));
    // The stops keep the order in which they are read: start colour at 0, end colour at 1, then
    // the items. The item at 0.25 therefore comes last, so code that uses this list must not
    // expect it sorted by offset.
    const QGradientStops stops = shared->colors.get()->colors.get();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(stops[0], QGradientStop(0, QColor(255, 0, 0)));
    EXPECT_EQ(stops[1], QGradientStop(1, QColor(0, 0, 255)));
    EXPECT_EQ(stops[2], QGradientStop(0.25, QColor(0, 255, 0)));

    auto inline_gradient =
        qobject_cast<Gradient*>(at<Fill>(at<Group>(shapes, 2)->shapes, 0)->use.get());
    ASSERT_TRUE(inline_gradient);
    EXPECT_NE(inline_gradient, shared);
    // The drawing says Radial with a capital, which matches none of the known names, so the type
    // falls back to linear.
    EXPECT_EQ(inline_gradient->type.get(), Gradient::Linear) << "the type is matched exactly";

    const QStringList warnings = opened.warnings();
    // Each of the two paths naming @color/missing gives two warnings, the failed read and then the
    // failed resource, making 4. A failed load is not remembered, so the second path reports it
    // again.
    ASSERT_EQ(warnings.size(), 4) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QLatin1String("Could not read file ")));
    EXPECT_EQ(warnings[1], QStringLiteral("Could not load resource @color/missing"));
    EXPECT_EQ(warnings[3], warnings[1]);
}

// Four ways to name a file above the drawing's folder: a leading .., a .. after a real subfolder,
// an absolute path, and a symbolic link whose own path lies inside the folder. All four must be
// refused as unknown ids.
TEST(AvdImport, ResourceReferencesStayInTheirFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray secret_gradient =
        "<gradient xmlns:android='http://schemas.android.com/apk/res/android' "
        "android:startColor='#ffff0000'/>";
    // The target exists and is a valid gradient, so a fill without one below comes from the
    // refusal and not from a failed read or parse.
    write_file(dir.filePath(QStringLiteral("outside.xml")), secret_gradient);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("res/color"))));
    // The link's own path, res/color/link.xml, lies within the folder; only following it to its
    // target shows that it leads out. Comparing the path text alone would let this case through.
    // The folder has to exist before a link can be made in it.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside.xml")),
                            dir.filePath(QStringLiteral("res/color/link.xml"))));
    write_file(
        dir.filePath(QStringLiteral("res/icon.xml")),
        vector(QStringLiteral(
                   "<path android:fillColor='@../outside' android:pathData='M0,0h5v5z'/>"
                   "<path android:fillColor='@color/../../outside' android:pathData='M0,0h5v5z'/>"
                   "<path android:fillColor='@%1' android:pathData='M0,0h5v5z'/>"
                   "<path android:fillColor='@color/link' android:pathData='M0,0h5v5z'/>")
                   .arg(dir.filePath(QStringLiteral("outside")))));
    auto opened = avd_test::open_avd_file(dir.filePath(QStringLiteral("res/icon.xml")));
    ASSERT_TRUE(opened.ok);
    // A refused reference still leaves the path imported with its fill; the fill just links to
    // nothing. The static_cast relies on each element here being the Group made for a path.
    for ( ShapeElement* element : first_layer(opened)->shapes )
        EXPECT_EQ(at<Fill>(static_cast<Group*>(element)->shapes, 0)->use.get(), nullptr);
    const QStringList warnings = opened.warnings();
    // One warning a path: the reference is turned down before any file is opened. An attempt to
    // read would have reported "Could not read file" instead, as for @color/missing in the
    // gradient test.
    ASSERT_EQ(warnings.size(), 4) << warnings.join(u'\n').toStdString();
    for ( const QString& warning : warnings )
        EXPECT_TRUE(warning.startsWith(QLatin1String("Unkown resource id @")))
            << warning.toStdString();
}

// An animated-vector can name its drawable by attribute and also hold one inline. Both are
// imported, each as its own layer, and targets reach paths by name even when those come from the
// other file.
TEST(AvdImport, AnimatedVectorFindsDrawableBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write_file(dir.filePath(QStringLiteral("drawable/vec.xml")),
               vector(QStringLiteral("<path android:name='p' android:pathData='M0,0h5v5z'/>"),
                      QStringLiteral("android:name='referenced'")));
    // The bare path directly under animated-vector is no drawable and must add nothing, which the
    // count of two layers below confirms. The animator starts after 250 ms and runs for 1000 ms.
    write_file(
        dir.filePath(QStringLiteral("anim.xml")),
        QByteArray("<animated-vector xmlns:android='http://schemas.android.com/apk/res/android' "
                   "xmlns:aapt='http://schemas.android.com/aapt'"
                   " android:drawable='@drawable/vec' android:name='Anim'>"
                   "<path android:pathData='M0,0h5v5z'/>"
                   "<aapt:attr name='android:drawable'>") +
            vector(QStringLiteral("<path android:pathData='M0,0h5v5z'/>"),
                   QStringLiteral("android:name='inline'")) +
            "</aapt:attr>"
            "<target android:name='p'><aapt:attr name='android:animation'><set>"
            "<objectAnimator android:propertyName='fillAlpha' android:startOffset='250' "
            "android:duration='1000'"
            " android:valueFrom='0' android:valueTo='1'/></set></aapt:attr></target>"
            "</animated-vector>");
    auto opened = avd_test::open_avd_file(dir.filePath(QStringLiteral("anim.xml")));
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.comp()->name.get(), QStringLiteral("Anim"));
    auto& layers = opened.comp()->shapes;
    ASSERT_EQ(layers.size(), 2);
    // The drawable named by attribute comes first, the inline one second. Both keep their own
    // names, while the composition takes the name of the animated-vector.
    EXPECT_EQ(layers[0]->name.get(), QStringLiteral("referenced"));
    EXPECT_EQ(layers[1]->name.get(), QStringLiteral("inline"));
    Fill* fill = at<Fill>(at<Group>(static_cast<Layer*>(layers[0])->shapes, 0)->shapes, 0);
    ASSERT_EQ(fill->opacity.keyframe_count(), 2);
    // At 60 frames a second, 250 ms is frame 15 and 250 + 1000 = 1250 ms is frame 75. The
    // composition's range below follows the keyframes, so it starts at 15 and not at 0.
    EXPECT_EQ(fill->opacity.keyframe(0)->time(), 15);
    EXPECT_EQ(fill->opacity.keyframe(1)->time(), 75);
    EXPECT_EQ(opened.comp()->animation->first_frame.get(), 15);
    EXPECT_EQ(opened.comp()->animation->last_frame.get(), 75);
    // The animated-vector shows its drawable at the drawable's size, not a default canvas.
    EXPECT_EQ(opened.comp()->size(), QSize(24, 24));
}

// A file in a type folder of an app's resources (res/drawable, res/drawable-v24) names its
// resources from the resource folder above: its siblings, and the other type folders there.
// The folder above that stays out of reach.
TEST(AvdImport, ReferencesFromAResourceFolderResolveFromTheFolderAboveIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write_file(dir.filePath(QStringLiteral("secret.xml")),
               "<gradient xmlns:android='http://schemas.android.com/apk/res/android' "
               "android:startColor='#ffff0000'/>");
    write_file(dir.filePath(QStringLiteral("res/drawable/b.xml")),
               vector(QStringLiteral("<path android:pathData='M0,0h5v5z'/>"),
                      QStringLiteral("android:name='sibling'")));
    write_file(dir.filePath(QStringLiteral("res/color/tint.xml")),
               "<gradient xmlns:android='http://schemas.android.com/apk/res/android' "
               "android:startColor='#ff0000ff' android:endColor='#ff00ff00'/>");
    for ( const char* folder : {"drawable", "drawable-v24"} )
    {
        // Adds the folder name to any failure inside the loop, since both passes run the same
        // checks.
        SCOPED_TRACE(folder);
        const QString path =
            dir.filePath(QStringLiteral("res/%1/a.xml").arg(QLatin1String(folder)));
        write_file(
            path,
            QByteArray("<animated-vector xmlns:android='http://schemas.android.com/apk/res/android'"
                       " android:drawable='@drawable/b'/>"));
        auto opened = avd_test::open_avd_file(path);
        ASSERT_TRUE(opened.ok);
        ASSERT_EQ(opened.comp()->shapes.size(), 1) << opened.warnings().join(u'\n').toStdString();
        EXPECT_EQ(opened.comp()->shapes[0]->name.get(), QStringLiteral("sibling"));
        EXPECT_TRUE(opened.warnings().isEmpty()) << opened.warnings().join(u'\n').toStdString();
    }

    const QString icon = dir.filePath(QStringLiteral("res/drawable/icon.xml"));
    // The first reference crosses from drawable to color and must resolve. The other two climb
    // from res to secret.xml, a real gradient one level higher, and must not: the lookup starts
    // one folder up, and that is also its limit.
    write_file(
        icon, vector(QStringLiteral(
                  "<path android:fillColor='@color/tint' android:pathData='M0,0h5v5z'/>"
                  "<path android:fillColor='@../secret' android:pathData='M0,0h5v5z'/>"
                  "<path android:fillColor='@color/../../secret' android:pathData='M0,0h5v5z'/>")));
    auto opened = avd_test::open_avd_file(icon);
    ASSERT_TRUE(opened.ok);
    auto& shapes = first_layer(opened)->shapes;
    ASSERT_EQ(shapes.size(), 3);
    EXPECT_NE(at<Fill>(at<Group>(shapes, 0)->shapes, 0)->use.get(), nullptr);
    EXPECT_EQ(at<Fill>(at<Group>(shapes, 1)->shapes, 0)->use.get(), nullptr);
    EXPECT_EQ(at<Fill>(at<Group>(shapes, 2)->shapes, 0)->use.get(), nullptr);
    // Comparing the whole list also proves that the resolved tint gave no warning and that each
    // refused reference gave just one, with the id as written.
    EXPECT_EQ(opened.warnings(),
              (QStringList{QStringLiteral("Unkown resource id @../secret"),
                           QStringLiteral("Unkown resource id @color/../../secret")}));
}

// Each path element becomes a Group of fill, stroke, an optional trim and one Path per sub-path.
// The three paths cover sub-path splitting, explicit styles with a trim, and values that are out
// of range or incomplete.
TEST(AvdImport, PathsBecomeStyledGroups)
{
    auto opened = open_avd(vector(QStringLiteral(
        "<path android:name='three' android:pathData='M0,0h5v5z M10,10h5v5z M20,20h2'/>"
        "<path android:fillColor='' android:trimPathEnd='0.5' android:strokeColor='#ff00ff00' "
        "android:strokeWidth='2dp'"
        " android:strokeLineCap='Round' android:fillAlpha='50%' android:pathData='M0,0h5v5z'/>"
        "<path android:trimPathOffset='0.2' android:fillAlpha='2' android:fillType='evenOdd' "
        "android:strokeLineJoin='bevel' android:pathData='M0,0h5v5z'/>")));
    ASSERT_TRUE(opened.ok);
    auto& shapes = first_layer(opened)->shapes;
    ASSERT_EQ(shapes.size(), 3);

    Group* three = at<Group>(shapes, 0);
    EXPECT_EQ(three->name.get(), QStringLiteral("three"));
    // Fill, stroke and three sub-paths make 5. Fill and stroke are present even when the path asks
    // for neither; they are hidden instead, so the later indexes do not shift.
    ASSERT_EQ(three->shapes.size(), 5);
    // Without fillColor a path is not filled, as on Android.
    Fill* unfilled = at<Fill>(three->shapes, 0);
    ASSERT_TRUE(unfilled);
    EXPECT_FALSE(unfilled->visible.get());
    Stroke* hidden = at<Stroke>(three->shapes, 1);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->visible.get());
    EXPECT_EQ(hidden->join.get(), Stroke::MiterJoin);
    // The first sub-path ends in z and is closed; the third, M20,20h2, has no z and stays open.
    // Closing is decided for each sub-path on its own.
    EXPECT_TRUE(at<Path>(three->shapes, 2)->closed.get());
    EXPECT_FALSE(at<Path>(three->shapes, 4)->closed.get());

    Group* trimmed = at<Group>(shapes, 1);
    // Fill, stroke, trim and one path make 4: the trim goes between the styles and the path.
    ASSERT_EQ(trimmed->shapes.size(), 4);
    EXPECT_FALSE(at<Fill>(trimmed->shapes, 0)->visible.get());
    // A percentage is accepted as a fraction, so 50% becomes 0.5. The unit in 2dp is dropped in
    // the same way, leaving a stroke width of 2.
    EXPECT_FLOAT_EQ(at<Fill>(trimmed->shapes, 0)->opacity.get(), 0.5f);
    Stroke* stroke = at<Stroke>(trimmed->shapes, 1);
    EXPECT_EQ(stroke->color.get(), QColor(0, 255, 0));
    EXPECT_FLOAT_EQ(stroke->width.get(), 2);
    // Cap names are matched with their case, so Round is not recognised and the cap stays at butt.
    // The miter limit is not given and takes Android's default of 4.
    EXPECT_EQ(stroke->cap.get(), Stroke::ButtCap);
    EXPECT_FLOAT_EQ(stroke->miter_limit.get(), 4);
    Trim* trim = at<Trim>(trimmed->shapes, 2);
    ASSERT_TRUE(trim);
    EXPECT_FLOAT_EQ(trim->start.get(), 0);
    EXPECT_FLOAT_EQ(trim->end.get(), 0.5);

    Group* offset_only = at<Group>(shapes, 2);
    ASSERT_EQ(offset_only->shapes.size(), 3) << "an offset alone makes no trim";
    // An alpha of 2 is limited to 1, the top of the opacity range.
    EXPECT_FLOAT_EQ(at<Fill>(offset_only->shapes, 0)->opacity.get(), 1);
    EXPECT_EQ(at<Fill>(offset_only->shapes, 0)->fill_rule.get(), Fill::EvenOdd);
    EXPECT_EQ(at<Stroke>(offset_only->shapes, 1)->join.get(), Stroke::BevelJoin);
}

TEST(AvdImport, GroupsTransformsAndClips)
{
    auto opened = open_avd(vector(QStringLiteral(
        "<group android:name='turn' android:pivotX='12' android:pivotY='12' android:rotation='45'>"
        "<group android:name='inner' android:translateX='5' android:scaleX='50%'>"
        "<path android:pathData='M0,0h5v5z'/></group></group>"
        "<group android:name='clipped'><clip-path android:name='c' "
        "android:pathData='M0,0h10v10h-10z'/>"
        "<path android:fillColor='#ff000000' android:pathData='M0,0h20v20z'/></group>")));
    ASSERT_TRUE(opened.ok);
    auto& shapes = first_layer(opened)->shapes;
    Group* turn = at<Group>(shapes, 0);
    ASSERT_TRUE(turn);
    EXPECT_FALSE(qobject_cast<Layer*>(turn));
    // The pivot becomes the anchor point, and it is also added to the position. With anchor and
    // position both at (12, 12) the group turns about that point without moving; setting the
    // anchor alone would shift the drawing by the pivot.
    EXPECT_EQ(turn->transform->anchor_point.get(), QPointF(12, 12));
    EXPECT_EQ(turn->transform->position.get(), QPointF(12, 12));
    EXPECT_FLOAT_EQ(turn->transform->rotation.get(), 45);
    Group* inner = at<Group>(turn->shapes, 0);
    // With no pivot the position is the translation alone, and the missing translateY counts as 0.
    // The scale of 50% applies to X, while Y keeps its default of 1.
    EXPECT_EQ(inner->transform->position.get(), QPointF(5, 0));
    EXPECT_EQ(inner->transform->scale.get(), QVector2D(0.5, 1));

    // The clip masks its group, which shows over the same range as the drawing.
    Layer* clipped = at<Layer>(shapes, 1);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->mask->mask.get(), MaskSettings::Alpha);
    EXPECT_EQ(clipped->animation->last_frame.get(), 180);
    ASSERT_EQ(clipped->shapes.size(), 2);
    Group* clip = at<Group>(clipped->shapes, 0);
    EXPECT_EQ(clip->name.get(), QStringLiteral("c"));
    EXPECT_EQ(at<Fill>(clip->shapes, 0)->color.get(), QColor(Qt::white));
    // The path covers the triangle where y is below x, up to 20. Pixel (15, 3) lies in the
    // triangle but beyond the clip's edge at 10, so only the mask can make it transparent. Pixel
    // (8, 2) lies in both. The path in the group turn has no fill colour and paints nothing.
    const QImage image = opened.comp()->render_image(0, QSize(24, 24), Qt::transparent);
    EXPECT_EQ(image.pixelColor(15, 3).alpha(), 0) << "outside the clip";
    EXPECT_GT(image.pixelColor(8, 2).alpha(), 200) << "inside the clip and the path";
}

TEST(AvdImport, AnimatorsTimingValuesAndInterpolators)
{
    // Group g gets a rotation and a translateX given by keyframes; path p gets a pathData and a
    // later fillColor animation. The last target has no name and a duration of 9000 ms, or 540
    // frames, so reading it by mistake would show up in the composition's range.
    auto opened = open_avd(
        QByteArray("<animated-vector xmlns:android='http://schemas.android.com/apk/res/android' "
                   "xmlns:aapt='http://schemas.android.com/aapt'>"
                   "<aapt:attr name='android:drawable'>") +
        vector(
            QStringLiteral("<group android:name='g' android:translateY='3'><path android:name='p' "
                           "android:pathData='M0,0h5v5z M10,10h5v5z M20,20h5v5z'/></group>")) +
        "</aapt:attr>"
        "<target android:name='g'><aapt:attr name='android:animation'><set>"
        "<objectAnimator android:propertyName='rotation' android:startOffset='500' "
        "android:duration='1000'"
        " android:valueFrom='0' android:valueTo='90' "
        "android:interpolator='@android:anim/decelerate_interpolator'/>"
        "<objectAnimator android:duration='1000'><propertyValuesHolder "
        "android:propertyName='translateX'>"
        "<keyframe android:fraction='0' android:value='0'/><keyframe android:fraction='0.5' "
        "android:value='10'"
        " android:interpolator='@drawable/custom'/><keyframe android:fraction='1' "
        "android:value='20'/></propertyValuesHolder></objectAnimator>"
        "</set></aapt:attr></target>"
        "<target android:name='p'><aapt:attr name='android:animation'>"
        "<objectAnimator android:propertyName='pathData' android:duration='500' "
        "android:valueFrom='M0,0h5v5z M10,10h5v5z'"
        " android:valueTo='M0,0h6v6z M10,10h6v6z'/>"
        "<objectAnimator android:propertyName='fillColor' android:startOffset='500' "
        "android:duration='500'"
        " android:valueFrom='#ffff0000' android:valueTo='#800000ff'/>"
        "</aapt:attr></target>"
        "<target><aapt:attr name='android:animation'><objectAnimator "
        "android:propertyName='rotation'"
        " android:duration='9000' android:valueFrom='0' android:valueTo='1'/></aapt:attr></target>"
        "</animated-vector>");
    ASSERT_TRUE(opened.ok);
    const QStringList warnings = opened.warnings();
    // The unknown interpolator is reported once and costs nothing else: the keyframe that names it
    // is still made, as the position checks below show.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Unknown interpolator @drawable/custom"));

    Group* g = at<Group>(first_layer(opened)->shapes, 0);
    auto& rotation = g->transform->rotation;
    ASSERT_EQ(rotation.keyframe_count(), 2);
    // The start offset of 500 ms is frame 30, and 500 + 1000 = 1500 ms is frame 90.
    EXPECT_EQ(rotation.keyframe(0)->time(), 30);
    EXPECT_EQ(rotation.keyframe(1)->time(), 90);
    EXPECT_FLOAT_EQ(rotation.keyframe(1)->value().toFloat(), 90);
    // The easing is stored on the keyframe that begins the segment. Decelerating means leaving it
    // fast and easing into the next keyframe, hence Fast before and Ease after.
    EXPECT_EQ(rotation.keyframe(0)->transition().before_descriptive(), KeyframeTransition::Fast);
    EXPECT_EQ(rotation.keyframe(0)->transition().after_descriptive(), KeyframeTransition::Ease);

    // Only translateX animates: the static pivot and translateY complete the joined values.
    auto& position = g->transform->position;
    // X and Y are animated separately on Android but form one point here, so each keyframe needs
    // both. Fraction 0.5 of 1000 ms is frame 30, where X is 10 and Y is the group's static 3.
    ASSERT_EQ(position.keyframe_count(), 3);
    EXPECT_EQ(position.keyframe(1)->time(), 30);
    EXPECT_EQ(position.keyframe(1)->value().toPointF(), QPointF(10, 3));
    EXPECT_EQ(position.keyframe(0)->transition().before_descriptive(), KeyframeTransition::Ease);

    Group* p = at<Group>(g->shapes, 0);
    ASSERT_EQ(p->shapes.size(), 5);
    // The path is drawn with three sub-paths but its animated value has two. They are paired by
    // position, so the first two get keyframes and the third keeps its static shape.
    EXPECT_EQ(at<Path>(p->shapes, 2)->shape.keyframe_count(), 2);
    EXPECT_EQ(at<Path>(p->shapes, 3)->shape.keyframe_count(), 2);
    EXPECT_EQ(at<Path>(p->shapes, 4)->shape.keyframe_count(), 0)
        << "the animated value has two sub-paths";
    auto& color = at<Fill>(p->shapes, 0)->color;
    ASSERT_EQ(color.keyframe_count(), 2);
    // Animated colours use the same alpha-first order as static ones: #800000ff is blue at alpha
    // 128.
    EXPECT_EQ(color.keyframe(1)->value().value<QColor>(), QColor(0, 0, 255, 128));
    EXPECT_EQ(opened.comp()->animation->first_frame.get(), 0);
    EXPECT_EQ(opened.comp()->animation->last_frame.get(), 90)
        << "a target without a name is not read";
}

TEST(AvdImport, DeepNestingIsRefusedBeforeTheTreeIsBuilt)
{
    // Nested 100000 deep, a tree walked by recursion could exhaust the stack, so the limit has to
    // act during reading. The import fails as a whole with one message instead of returning a
    // shortened drawing.
    const QString body = QStringLiteral("<group>").repeated(100000) +
                         QStringLiteral("<path android:pathData='M0,0h5v5z'/>") +
                         QStringLiteral("</group>").repeated(100000);
    auto opened = open_avd(vector(body));
    EXPECT_FALSE(opened.ok);
    ASSERT_EQ(opened.messages.size(), 1);
    EXPECT_TRUE(opened.messages[0].contains(
        QStringLiteral("Elements nested deeper than 256 levels were left out")))
        << opened.messages[0].toStdString();
}

namespace {

/// An animated drawing of one group g holding a path p, with the targets given.
QByteArray animated(const QString& targets, const QString& root_attributes = {},
                    const QString& body = QStringLiteral(
                        "<group android:name='g'><path android:name='p' "
                        "android:fillColor='#f00' android:pathData='M0,0h5v5z'/></group>"))
{
    // The drawable is placed inline, so these tests need no files on disk. The root attributes go
    // to the inner vector, not to the animated-vector; that is how a test can name the drawing
    // itself and make it a target.
    return QByteArray("<animated-vector xmlns:android='http://schemas.android.com/apk/res/android' "
                      "xmlns:aapt='http://schemas.android.com/aapt'>"
                      "<aapt:attr name='android:drawable'>") +
           vector(body, root_attributes) + "</aapt:attr>" + targets.toUtf8() + "</animated-vector>";
}

/// A target of name animated by the animators given.
QString target(const QString& name, const QString& animators, const QString& attributes = {})
{
    // The placeholders are numbered by argument, not by place: %3, the attributes, stands in the
    // opening tag ahead of %2, the animators. All three are filled in a single pass, so text
    // inserted for one is not searched for the others.
    return QStringLiteral("<target android:name='%1' %3><aapt:attr name='android:animation'>%2"
                          "</aapt:attr></target>")
        .arg(name, animators, attributes);
}

// Turns from 0 to 90 over 1000 ms, or 60 frames. Extra attributes land on the same element, so a
// test can add a repeatCount without repeating the rest.
QString rotation(const QString& attributes = {})
{
    return QStringLiteral("<objectAnimator android:propertyName='rotation' "
                          "android:duration='1000' android:valueFrom='0' android:valueTo='90' "
                          "%1/>")
        .arg(attributes);
}

} // namespace

// What the drawing holds that the document does not is told once per kind, however often it
// occurs; the same attributes at their defaults tell nothing.
TEST(AvdImport, LeftOutIsToldOncePerKind)
{
    // The one placeholder is the tile mode, so the repeat, mirror and clamp drawings differ in
    // nothing else.
    const QString gradient =
        QStringLiteral("<path android:pathData='M0,0h5v5z'><aapt:attr name='android:fillColor'>"
                       "<gradient android:startX='0' android:endX='5' android:startColor='#f00' "
                       "android:endColor='#00f' android:tileMode='%1'/></aapt:attr></path>");
    // The warnings are listed without their leading "W: ", which the loop below adds.
    struct Case
    {
        const char* name;
        QByteArray drawing;
        QStringList warnings;
    };
    // The first five cases hold something that is left out, and several hold it twice: repeat
    // counts of 2 and infinite, animator references on both g and p, and gradients that repeat and
    // mirror. Each must still give one warning. The animator files named do not exist, and no read
    // error is expected, because the reference is reported without being followed. The last two
    // cases spell out default values and must stay silent.
    const std::vector<Case> cases{
        {"repeats",
         animated(target(QStringLiteral("g"),
                         QStringLiteral("<set>") +
                             rotation(QStringLiteral("android:repeatCount='2'")) +
                             rotation(QStringLiteral("android:repeatCount='infinite'")) +
                             QStringLiteral("</set>"))),
         {"Animator repeats (`repeatCount`) are not imported; each animator plays once"}},
        {"animators in files of their own",
         animated(
             target(QStringLiteral("g"), {}, QStringLiteral("android:animation='@animator/spin'")) +
             target(QStringLiteral("p"), {}, QStringLiteral("android:animation='@animator/fade'"))),
         {"Animators in files of their own (`android:animation` of a target) are not imported; "
          "only the animators inside the drawing are read"}},
        {"animators along a path",
         animated(
             target(QStringLiteral("g"),
                    QStringLiteral("<objectAnimator android:propertyXName='translateX' "
                                   "android:propertyYName='translateY' "
                                   "android:pathData='M0,0 L10,10' android:duration='500'/>"))),
         {"Animators along a path (`propertyXName`, `propertyYName`) are not imported"}},
        {"tint",
         QByteArray(
             vector(QStringLiteral("<path android:fillColor='#f00' android:pathData='M0,0h5v5z'/>"),
                    QStringLiteral("android:tint='#00f'"))),
         {"`tint` is not imported; the drawing keeps its own colours"}},
        {"repeating gradients",
         QByteArray(vector(gradient.arg(QStringLiteral("repeat")) +
                           gradient.arg(QStringLiteral("mirror")))),
         {"Gradients that repeat or mirror (`tileMode`) are not imported as such; they go on in "
          "their end colours"}},
        {"defaults",
         animated(
             target(QStringLiteral("g"), QStringLiteral("<set android:ordering='together'>") +
                                             rotation(QStringLiteral("android:repeatCount='0'")) +
                                             QStringLiteral("</set>"))),
         {}},
        {"clamped gradient", QByteArray(vector(gradient.arg(QStringLiteral("clamp")))), {}},
    };
    for ( const Case& c : cases )
    {
        auto opened = open_avd(c.drawing);
        ASSERT_TRUE(opened.ok) << c.name;
        QStringList expected;
        for ( const QString& warning : c.warnings )
            expected << QStringLiteral("W: ") + warning;
        // Checks the full list of messages, not just the warnings, so an error, a second copy or
        // an unrelated warning fails the case as well.
        EXPECT_EQ(opened.messages, expected) << c.name;
    }
}

// A sequential set starts each animator as the one before it ends; the drawing's own opacity,
// static and animated, is the layer's.
TEST(AvdImport, SequentialSetsAndTheDrawingsOpacity)
{
    // The outer set holds a rotation, an inner set and another rotation. The inner set counts as
    // one step, its own start offset included, so the last rotation waits for 1000 + 500 + 500 =
    // 2000 ms. The second target is v, the name given to the drawing's root, which leads its alpha
    // animation to the layer.
    auto opened = open_avd(
        animated(target(QStringLiteral("g"),
                        QStringLiteral("<set android:ordering='sequentially'>") + rotation() +
                            QStringLiteral("<set><objectAnimator android:propertyName='translateX' "
                                           "android:startOffset='500' android:duration='500' "
                                           "android:valueFrom='0' android:valueTo='10'/></set>") +
                            rotation() + QStringLiteral("</set>")) +
                     target(QStringLiteral("v"),
                            QStringLiteral("<objectAnimator android:propertyName='alpha' "
                                           "android:duration='1000' android:valueFrom='0.5' "
                                           "android:valueTo='1'/>")),
                 QStringLiteral("android:name='v' android:alpha='0.5'")));
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join(u'\n').toStdString();
    Layer* layer = first_layer(opened);
    ASSERT_NE(layer, nullptr);
    // The static alpha of the root becomes the layer's opacity, and the animation starts from the
    // same 0.5 before it rises to 1.
    EXPECT_FLOAT_EQ(layer->opacity.get(), 0.5f);
    ASSERT_EQ(layer->opacity.keyframe_count(), 2);
    EXPECT_FLOAT_EQ(layer->opacity.keyframe(1)->value().toFloat(), 1);

    // At 60 frames a second: rotation over 0 to 60, the move from 90 to 120 after its own
    // offset, the second rotation from 120 to 180.
    Group* g = at<Group>(layer->shapes, 0);
    ASSERT_NE(g, nullptr);
    std::vector<double> times;
    for ( int i = 0; i < g->transform->rotation.keyframe_count(); i++ )
        times.push_back(g->transform->rotation.keyframe(i)->time());
    // Both rotations act on one property, so their keyframes join in a single list: 0 and 60 from
    // the first, 120 and 180 from the second. The gap from 60 to 120 is the inner set's time.
    EXPECT_EQ(times, (std::vector<double>{0, 60, 120, 180}));
    ASSERT_EQ(g->transform->position.keyframe_count(), 2);
    EXPECT_EQ(g->transform->position.keyframe(0)->time(), 90);
    EXPECT_EQ(g->transform->position.keyframe(1)->time(), 120);
    EXPECT_EQ(opened.comp()->animation->last_frame.get(), 180);
}
