#pragma once

// Writes After Effects project trees for the tests, as binary RIFX (big-endian), binary
// RIFF (little-endian) and XML, from one description, so every form can be checked
// against the others.

#include <ostream>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QString>

/// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace aep_fixture {

enum class Form
{
    Rifx,
    Riff,
    Aepx,
};

/// Lengths of the fixed-size chunks as projects saved by After Effects have them (measured on
/// the real projects in the shared fixtures), so the reader is tested against what it meets,
/// not against its own idea of the layout.
namespace header_length {
constexpr int idta = 84;
constexpr int cdta = 204;
constexpr int ldta = 160;
constexpr int tdb4 = 124;
constexpr int sspc = 222;
constexpr int solid_opti = 282;
constexpr int footage_opti = 266;
constexpr int lhd3 = 52;
} // namespace header_length

/// Fixed-size chunk data: numbers placed at offsets, written in the form's byte order.
class Record
{
public:
    explicit Record(int size = 0) : size_(size) {}
    static Record raw(const QByteArray& bytes);

    Record& u8(int offset, quint32 value) { return put(offset, 1, value); }
    Record& u16(int offset, quint32 value) { return put(offset, 2, value); }
    Record& u24(int offset, quint32 value) { return put(offset, 3, value); }
    Record& u32(int offset, quint32 value) { return put(offset, 4, value); }
    Record& f32(int offset, float value);
    Record& f64(int offset, double value);
    Record& f64s(int offset, const std::vector<double>& values);
    Record& bytes(int offset, const QByteArray& value);

    QByteArray encode(bool big_endian) const;
    int size() const { return size_; }
    /// The record cut short, as in a damaged or older file: fields past the cut are dropped.
    Record& cut(int size);

private:
    struct Field
    {
        int offset;
        int width;
        quint64 bits;
        QByteArray raw;
    };
    Record& put(int offset, int width, quint64 bits);
    int size_;
    std::vector<Field> fields_;
};

struct Node
{
    enum Kind
    {
        List,
        Data,
        Text,  ///< a "Utf8" chunk, a "string" element
        Named, ///< a name container ("tdsn", "fnam") holding one text
    };
    Kind kind = List;
    QByteArray name;
    Record data;
    QString text;
    std::vector<Node> children;
};

Node list(const char* type, std::vector<Node> children);
Node data(const char* header, Record record);
Node utf8(const QString& text);
Node named(const char* header, const QString& text);

QByteArray write(const Node& root, Form form);

// Project building blocks.

struct CompHeader
{
    quint32 id = 1;
    QString name = QStringLiteral("Comp");
    int width = 100;
    int height = 100;
    int fps = 30;
    int time_scale = 1;
    int in = 0;
    int out = 60;
    int end = 60;
    int label = 0;
};

struct LayerHeader
{
    quint32 id = 1;
    QString name;
    quint32 source = 0;
    int type = 4;
    int start = 0;
    int in = 0;
    int out = 60;
    quint32 parent = 0;
    quint32 flags = 0;
    int stretch_num = 1;
    int stretch_den = 1;
    int label = 0;
    /// Newer versions add the matte layer's id at 160.
    int header_length = header_length::ldta;
    quint32 matte = 0;
    /// How the layer is matted by the one above it; 0 for not at all.
    int matte_mode = 0;
};

/// One entry of a property group: the match name and the property's chunk.
struct Entry
{
    QString match_name;
    Node property;
};

Node project(std::vector<Node> items);
Node folder_item(quint32 id, const QString& name, std::vector<Node> items);
Node comp_item(const CompHeader& header, std::vector<Node> layers);
Node solid_item(quint32 id, const QString& name, int width, int height, const QColor& color);
Node footage_item(quint32 id, const QString& name, int width, int height, const QString& path);
Node layer(const LayerHeader& header, std::vector<Entry> properties);

Node group(std::vector<Entry> entries, bool visible = true);
Node mask_parade(std::vector<std::vector<Entry>> masks);

/// One mask of a layer: its properties, its mode (1 adds, 0 shapes nothing) and whether it is
/// inverted.
struct MaskAtom
{
    std::vector<Entry> properties;
    int mode = 1;
    bool inverted = false;
};
Node mask_atoms(std::vector<MaskAtom> masks);

enum class Kind
{
    Numeric,
    Position,
    Color,
    Custom,
};

/// A static value of `numbers.size()` components.
Node value(std::vector<double> numbers, Kind kind = Kind::Numeric, bool split = false,
           bool component = false);

struct Key
{
    int time = 0;
    std::vector<double> value;
    int transition = 2;
    double in_speed = 0;
    double in_influence = 1 / 3.0;
    double out_speed = 0;
    double out_influence = 1 / 3.0;
    QPointF in_tangent;
    QPointF out_tangent;
};

Node keyframes(const std::vector<Key>& keys, int components, Kind kind = Kind::Numeric);

struct Bezier
{
    bool closed = true;
    QPointF minimum;
    QPointF maximum;
    std::vector<QPointF> points;
};

Node shape(const Bezier& bezier);
/// Gradient stops as (offset, midpoint, r, g, b) colour stops and (offset, midpoint, a)
/// opacity stops.
QString gradient_xml(const std::vector<std::vector<double>>& colors,
                     const std::vector<std::vector<double>>& alphas);
Node gradient(const QString& xml);

Node text_document(const QByteArray& cos, int value_bytes = 8);

} // namespace aep_fixture
