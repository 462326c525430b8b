// Builds each model class named on the command line through the factory and prints the names
// that did not build, one a line.
#include <cstdio>
#include <memory>

#include <QGuiApplication>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kelvane::model::Document document;
    for ( int i = 1; i < argc; i++ )
    {
        std::unique_ptr<kelvane::model::Object> made(
            kelvane::model::Factory::static_build(QString::fromUtf8(argv[i]), &document));
        if ( !made || made->type_name() != QString::fromUtf8(argv[i]) )
            std::printf("%s\n", argv[i]);
    }
    return 0;
}
