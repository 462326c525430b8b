#include <QGuiApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    // The model's nodes make icons and pixmaps, which want a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
