/*
 * Measures how fast a large set of keyframed properties follows a playhead. A scene fills itself
 * with properties of five value types, and a shared runner sweeps it through the frames once per
 * benchmark iteration. The two registered benchmarks differ only in whether position keyframes get
 * spatial tangents, so comparing them shows what curved motion paths cost.
 */
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object.hpp"

using namespace kelvane::model;
using kelvane::math::bezier::Point;

namespace {

constexpr int property_count = 1000;
constexpr int keyframe_count = 50;
constexpr int frame_count = 600;

/// A document-sized set of animated properties: floats, colours, scales, sizes and
/// positions whose keyframes carry spatial tangents.
class Scene : public Object
{
public:
    explicit Scene(Document* document, bool tangents) : Object(document)
    {
        // The cast keeps the spacing fractional: 600 / 49 is about 12.24, which puts the last
        // keyframe at about 600. Integer division would give 12, end the animation at 588 and
        // leave the last 12 frames with nothing to interpolate.
        const double step = double(frame_count) / (keyframe_count - 1);
        for ( int p = 0; p < property_count; p++ )
        {
            QString name = QStringLiteral("p%1").arg(p);
            switch ( p % 5 )
            {
                case 0:
                {
                    auto prop = std::make_unique<AnimatedProperty<QPointF>>(this, name);
                    for ( int k = 0; k < keyframe_count; k++ )
                    {
                        QPointF pos(k * 10 + p, (k % 2) * 50);
                        // A zero handle puts both tangents on the point itself. With tangents, p =
                        // 5 and k = 1 give the point (15, 50) with tangents at (12, 43) and (18,
                        // 57).
                        QPointF handle = tangents ? QPointF(3, 7) : QPointF();
                        prop->set_keyframe(k * step, QVariant::fromValue(
                                                         Point(pos, pos - handle, pos + handle)))
                            ->set_transition(KeyframeTransition(KeyframeTransition::Ease));
                    }
                    props.push_back(std::move(prop));
                    break;
                }
                case 1:
                    add(std::make_unique<AnimatedProperty<QColor>>(this, name),
                        [](int k) { return QColor::fromHsv(k * 7 % 360, 200, 200); });
                    break;
                case 2:
                    add(std::make_unique<AnimatedProperty<QVector2D>>(this, name),
                        [](int k) { return QVector2D(k, -k); });
                    break;
                case 3:
                    add(std::make_unique<AnimatedProperty<QSizeF>>(this, name),
                        [](int k) { return QSizeF(k, k * 2); });
                    break;
                default:
                    add(std::make_unique<AnimatedProperty<float>>(this, name),
                        [](int k) { return float(k % 7); });
                    break;
            }
        }
    }

private:
    template <class Prop, class Make>
    void add(std::unique_ptr<Prop> prop, Make make)
    {
        const double step = double(frame_count) / (keyframe_count - 1);
        // Passes the property's own value type, so the typed overload runs, without variant
        // conversion or bound(). Every third keyframe, starting with the first, overshoots; the
        // others ease.
        for ( int k = 0; k < keyframe_count; k++ )
            prop->set_keyframe(k * step, make(k))
                ->set_transition(KeyframeTransition(k % 3 ? KeyframeTransition::Ease
                                                          : KeyframeTransition::Overshoot));
        props.push_back(std::move(prop));
    }

    std::vector<std::unique_ptr<AnimatableBase>> props;
};

void run_frames(benchmark::State& state, bool tangents)
{
    Document document;
    Scene scene(&document, tangents);
    for ( auto _ : state )
    {
        // The half-frame offset keeps each time strictly between two keyframes, so interpolation
        // is needed on every frame. Each new iteration jumps back from 599.5 to 0.5, outside the
        // span last remembered.
        for ( int frame = 0; frame < frame_count; frame++ )
            scene.set_time(frame + 0.5);
        // Makes the compiler treat the updated values as observed, so their writes can't be
        // dropped.
        benchmark::ClobberMemory();
    }
    // The rate flag scales by the iteration count and divides by elapsed time, so the count given
    // is for one iteration.
    state.counters["frames/s"] =
        benchmark::Counter(frame_count, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["evaluations/s"] = benchmark::Counter(
        double(frame_count) * property_count, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DocumentFramesWithTangents(benchmark::State& state)
{
    run_frames(state, true);
}
void BM_DocumentFramesLinearPositions(benchmark::State& state)
{
    run_frames(state, false);
}

} // namespace

BENCHMARK(BM_DocumentFramesWithTangents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentFramesLinearPositions)->Unit(benchmark::kMillisecond);
