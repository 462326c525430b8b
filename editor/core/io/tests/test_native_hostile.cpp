#include "native_fixture.hpp"

#include <QDir>
#include <QFile>

#include "editor/core/io/native/kelvane_mime.hpp"

using namespace kelvane;
using namespace kelvane::io::test;

namespace {

class NativeHostile : public NativeFixture {};

} // namespace

TEST_F(NativeHostile, EnumerationsTakeOnlyDeclaredValues)
{
    struct Case { QJsonValue mask; model::MaskSettings::MaskMode expected; bool warns; };
    for ( const Case& c : {
            Case{"Alpha", model::MaskSettings::Alpha, false},
            Case{1, model::MaskSettings::Alpha, false},
            Case{2, model::MaskSettings::NoMask, true},
            Case{-7, model::MaskSettings::NoMask, true},
            Case{0.5, model::MaskSettings::NoMask, true},
            Case{"Beta", model::MaskSettings::NoMask, true},
            Case{QJsonArray{}, model::MaskSettings::NoMask, true},
        } )
    {
        model::MaskSettings mask(&document);
        MessageLog log(&format);
        reload(&mask, QJsonObject{{"__type__", "MaskSettings"}, {"mask", c.mask}});
        EXPECT_EQ(mask.mask.get(), c.expected) << QJsonDocument(QJsonArray{c.mask}).toJson().toStdString();
        EXPECT_EQ(!log.lines.isEmpty(), c.warns) << log.text();
    }
}

TEST_F(NativeHostile, KeptFuzzInputsOpenOrFailCleanly)
{
    QDir dir(QStringLiteral(KV_TEST_DATA_DIR "/fuzz"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for ( const QString& name : files )
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        model::Document opened;
        format.load(&opened, bytes);
        EXPECT_NE(io::first_composition(&opened), nullptr) << name.toStdString();
        EXPECT_FALSE(format.save(io::first_composition(&opened)).isEmpty()) << name.toStdString();
        io::kelvane::KelvaneMime().deserialize(bytes);
    }
}
