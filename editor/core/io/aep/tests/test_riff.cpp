/*
 * Checks how RIFF and RIFX byte streams, and the XML form of a project, become trees of chunks.
 * Most tests build a tree with the fixture's nodes, write it to bytes in one byte order, and read
 * it back through open_riff, which keeps the bytes alive for as long as the tree is used. Trees
 * are compared as one line of text made by dump, while riff_error turns a failed read into its
 * message so that broken inputs fit in a table. The converter test skips the byte stage and dumps
 * the tree made straight from XML elements.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDomDocument>

#include "aep_fixture.hpp"
#include "editor/core/io/aep/aepx_converter.hpp"
#include "editor/core/io/aep/riff.hpp"

using namespace kelvane::io::aep;
namespace fx = aep_fixture;

namespace {

// Chunks read their data from the buffer on demand, and the buffer points at bytes, so the three
// must live together and stay at one address. That is why open_riff hands this out on the heap.
struct Opened
{
    QByteArray bytes;
    QBuffer buffer;
    RiffChunk root;
};

std::unique_ptr<Opened> open_riff(QByteArray bytes)
{
    auto opened = std::make_unique<Opened>();
    opened->bytes = std::move(bytes);
    opened->buffer.setBuffer(&opened->bytes);
    opened->buffer.open(QIODevice::ReadOnly);
    opened->root = read_riff(opened->buffer);
    return opened;
}

// An empty string means the bytes were read without a RiffError; other exceptions pass through to
// the test.
QString riff_error(const QByteArray& bytes)
{
    try
    {
        open_riff(bytes);
    }
    catch ( const RiffError& e )
    {
        return e.message;
    }
    return {};
}

/// The tree as text: names, list types and data, so trees of different forms compare.
QString dump(const RiffChunk& chunk)
{
    QString out = QString::fromLatin1(chunk.header, 4);
    if ( chunk.header_is("LIST") )
        out += QLatin1Char(':') + QString::fromLatin1(chunk.subheader, 4);
    // Data is printed for leaves that are not lists, so a list whose content was kept as raw data
    // shows only its type here.
    if ( chunk.children.empty() && !chunk.header_is("LIST") && chunk.reader.file )
        out += QLatin1Char('=') + QString::fromLatin1(chunk.data().toHex());
    if ( !chunk.children.empty() )
    {
        out += QLatin1Char('(');
        for ( const auto& child : chunk.children )
            out += dump(*child) + QLatin1Char(' ');
        out += QLatin1Char(')');
    }
    return out;
}

fx::Node sample_tree()
{
    // Two of the payloads are three bytes long, so each needs a padding byte that must not show up
    // in the data or shift the next chunk.
    return fx::project({fx::list("Item", {fx::data("idta", fx::Record(3).u16(0, 0x1234)),
                                          fx::utf8(QStringLiteral("odd")),
                                          fx::named("tdsn", QStringLiteral("name"))})});
}

} // namespace

TEST(AepRiff, BothByteOrdersGiveOneTree)
{
    auto rifx = open_riff(fx::write(sample_tree(), fx::Form::Rifx));
    auto riff = open_riff(fx::write(sample_tree(), fx::Form::Riff));
    QString expected = QStringLiteral(
        "RIFX(LIST:Fold(LIST:Item(idta=123400 Utf8=6f6464 tdsn(Utf8=6e616d65 ) ) ) )");
    EXPECT_EQ(dump(rifx->root), expected);
    // The first four characters are the magic, which differs by design. The raw idta bytes are
    // swapped, 12 34 against 34 12, while text bytes stay the same in both forms.
    EXPECT_EQ(dump(riff->root).mid(4),
              expected.mid(4).replace(QStringLiteral("123400"), QStringLiteral("341200")));
    // The numbers read back in the file's own byte order.
    const RiffChunk* idta = riff->root.child("Fold")->child("Item")->child("idta");
    EXPECT_EQ(idta->data_reader().read_uint<2>(), 0x1234);
    EXPECT_EQ(rifx->root.child("Fold")->child("Item")->child("idta")->data_reader().read_uint<2>(),
              0x1234);
}

TEST(AepRiff, FindMatchesHeadersAndListTypes)
{
    fx::Node root = fx::project({});
    root.children.push_back(fx::data("Fold", fx::Record(2)));
    auto opened = open_riff(fx::write(root, fx::Form::Rifx));
    // The data chunk named Fold comes after the list of type Fold and loses.
    ASSERT_EQ(opened->root.children.size(), 2u);
    EXPECT_TRUE(opened->root.child("Fold")->header_is("LIST"));
    const RiffChunk* a = nullptr;
    const RiffChunk* b = nullptr;
    // A name without a match leaves its pointer null, and does not affect the names that were
    // found.
    opened->root.find_multiple({&a, &b}, {"Fold", "none"});
    EXPECT_EQ(a, opened->root.children[0].get());
    EXPECT_EQ(b, nullptr);
}

// A btdk list holds text instead of chunks, so it must come back without children and with its
// bytes untouched.
TEST(AepRiff, TextDocumentListKeepsItsData)
{
    auto opened = open_riff(fx::write(fx::project({fx::text_document("(hi)")}), fx::Form::Rifx));
    const RiffChunk* btdk = opened->root.child("Fold")->child("btds")->child("btdk");
    ASSERT_NE(btdk, nullptr);
    EXPECT_TRUE(btdk->children.empty());
    EXPECT_EQ(btdk->data(), QByteArray("(hi)"));
}

TEST(AepRiff, BrokenContainersAreErrors)
{
    QByteArray good = fx::write(sample_tree(), fx::Form::Rifx);
    QByteArray too_long = good;
    // Bytes 0 to 11 are the root's header and form type, and 16 to 19 the big-endian size of the
    // first list, so this sets its lowest byte to 127.
    too_long[19] = char(0x7f); // the Fold list claims more than its parent holds
    // The root's 13 bytes are the form type (4), a chunk header (8) and one data byte. An odd
    // length calls for a padding byte, and none is left.
    QByteArray padless = QByteArray("RIFX") + QByteArray::fromHex("0000000d") + "Egg!" + "abcd" +
                         QByteArray::fromHex("00000001") + "x";
    QByteArray nested = "Egg!";
    QByteArray inner;
    for ( int i = 0; i < 200; i++ )
    {
        QByteArray body = "LIST" + QByteArray::fromHex("00000000") + "Fold" + inner;
        // The size leaves out the eight bytes of name and size: the innermost list has 12 bytes
        // and states 4. Every level states its true size, so depth is the only thing wrong with
        // the result.
        quint32 size = quint32(body.size() - 8);
        body[4] = char(size >> 24);
        body[5] = char(size >> 16);
        body[6] = char(size >> 8);
        body[7] = char(size);
        inner = body;
    }
    QByteArray deep = QByteArray("RIFX") + QByteArray::fromHex("00000000") + "Egg!" + inner;
    quint32 deep_size = quint32(deep.size() - 8);
    deep[4] = char(deep_size >> 24);
    deep[5] = char(deep_size >> 16);
    deep[6] = char(deep_size >> 8);
    deep[7] = char(deep_size);

    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    std::vector<Case> cases{
        {"other magic", "JUNKxxxx", QStringLiteral("Unknown format JUNK")},
        {"shorter than the magic", "RI", QStringLiteral("Unknown format RI")},
        {"header cut short", "RIFX\0\0", QStringLiteral("Not enough data")},
        {"form type missing", QByteArray("RIFX\0\0\0\2Eg", 10), QStringLiteral("Not enough data")},
        {"chunk longer than its parent", too_long, QStringLiteral("Not enough data")},
        {"no room for the padding byte", padless, QStringLiteral("Not enough data")},
        {"root longer than the file", QByteArray("RIFX\x7f\0\0\0Egg!abcd\0\0\0\4", 20),
         QStringLiteral("Not enough data")},
        {"lists nested without end", deep, QStringLiteral("Chunks nested too deeply")},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(riff_error(c.bytes), c.message) << c.what;
    EXPECT_EQ(riff_error(good), QString());
    // A size of 4 covers just the form type, so a root without chunks is valid. The explicit
    // length is needed because a plain literal would end at its first zero byte.
    EXPECT_TRUE(open_riff(QByteArray("RIFX\0\0\0\4Egg!", 12))->root.children.empty());
}

TEST(AepRiff, DataReadsStayInsideTheChunk)
{
    auto opened = open_riff(fx::write(sample_tree(), fx::Form::Rifx));
    BinaryReader reader = opened->root.child("Fold")->child("Item")->child("idta")->data_reader();
    // The chunk has three bytes, so asking for four must fail even though more bytes follow in the
    // file.
    EXPECT_THROW(reader.read(4), RiffError);
    EXPECT_THROW(reader.read(-1), RiffError);
    reader = opened->root.child("Fold")->child("Item")->child("Utf8")->data_reader();
    EXPECT_EQ(reader.read_utf8_nul(3), QStringLiteral("odd"));
}

TEST(AepxConverter, ElementsBecomeChunks)
{
    QDomDocument dom;
    dom.setContent(
        QByteArray("<AfterEffectsProject><!-- note "
                   "--><Fold><numS><x>4294967296</x></numS><numS><x>7</x></numS>"
                   "<ppSn><x>29.97</x></ppSn><ppSn><x>-1</x></ppSn><string> spaced </string>"
                   "<cdta bdata=\"01 "
                   "0z2\"><ignored/></cdta><tdsn><string>n</string></tdsn><ab/></Fold></"
                   "AfterEffectsProject>"));
    AepxConverter converter;
    RiffChunk root = converter.aepx_to_chunk(dom.documentElement());
    // The expected numbers show the conversions: 4294967296 is 2^32 and leaves zero in the four
    // bytes of numS, while ppSn becomes an eight-byte double of an unsigned whole number, 29.97
    // giving 29 and -1 giving 4294967295. Characters that are not hex digits are skipped in bdata,
    // the child of cdta is ignored, and the short name ab is filled up with zero bytes as a list
    // type.
    EXPECT_EQ(dump(root),
              QStringLiteral("RIFX(LIST:Fold(numS=00000000 numS=00000007 ppSn=403d000000000000 "
                             "ppSn=41efffffffe00000 Utf8=207370616365642 cdta=0102 tdsn(Utf8=6e ) "
                             "LIST:ab\u0000\u0000 ) )")
                  .replace(QStringLiteral("207370616365642"), QStringLiteral("2073706163656420")));
    EXPECT_EQ(QByteArray(root.subheader, 4), QByteArray("Egg!"));
}
