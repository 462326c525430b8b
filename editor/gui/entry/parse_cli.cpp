/*
 * Reads the command line in two passes: a plain scan of argv tells, before an application object
 * exists, whether the run opens a window, and parse_cli() later parses the arguments in full.
 * choose_platform() acts on the scan first and may set the Qt platform in the environment.
 * DisplayAside then relies on that value to hide the display variables while the application
 * object is made, and puts them back when destroyed.
 */
#include "editor/gui/entry/parse_cli.hpp"

#include <QCoreApplication>
#include <QSet>

#include "editor/app/info/app_info.hpp"

namespace kelvane::gui {

namespace {

// Also called from choose_platform(), before the application object exists; with no translator
// installed yet, translate() gives back the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("QApplication", text);
}

} // namespace

app::cli::ParsedArguments parse_cli(const QStringList& arguments)
{
    using app::cli::Argument;
    app::cli::Parser parser(AppInfo::instance().description());

    parser.add_group(tr("Informational Options"));
    parser.add_argument(
        {{"--help", "-h"}, tr("Show this help and exit"), Argument::Help, {}, {}, {}, 1});
    parser.add_argument({{"--version", "-v"},
                         tr("Show version information and exit"),
                         Argument::Version,
                         {},
                         {},
                         {},
                         1});

    parser.add_group(tr("Options"));
    parser.add_argument({{"file"}, tr("File to open")});
    parser.add_argument(
        {{"--trace"}, tr("When opening image files, trace them instead of embedding")});

    parser.add_group(tr("GUI Options"));
    parser.add_argument(
        {{"--default-ui"}, tr("If present, doesn't restore the main window state")});
    parser.add_argument(
        {{"--ipc"},
         tr("Specify the name of the local socket/named pipe to connect to a host application."),
         Argument::Text,
         {},
         "IPC-NAME",
         {},
         1});
    parser.add_argument({{"--window-size"},
                         tr("Use a specific size for the main window"),
                         Argument::Dimensions,
                         {},
                         "WIDTHxHEIGHT",
                         {},
                         1});
    parser.add_argument({{"--window-id"}, tr("Print the window id")});
    parser.add_argument({{"--debug"}, tr("Enables the debug menu")});

    // An option here that ends the run without a window must also stand in the set in
    // opens_window(), or the run would ask for a display and load the window's module.
    parser.add_group(tr("Export Options"));
    parser.add_argument({{"--export", "-o"},
                         tr("Export the input file to the given file instead of starting the GUI"),
                         Argument::Text,
                         {},
                         "EXPORT-FILENAME",
                         {},
                         1});
    parser.add_argument(
        {{"--export-format", "-f"},
         tr("Specify the format for --export. If omitted it's determined based on the file name. "
            "See --export-format-list for a list of supported formats."),
         Argument::Text,
         {},
         "EXPORT-FORMAT",
         {},
         1});
    parser.add_argument({{"--export-format-list"},
                         tr("Shows possible values for --export-format"),
                         Argument::Flag,
                         {},
                         {},
                         {},
                         1});

    parser.add_group(tr("Render Frame Options"));
    parser.add_argument(
        {{"--render", "-r"},
         tr("Render frames the input file to the given file instead of starting the GUI"),
         Argument::Text,
         {},
         "RENDER-FILENAME",
         {},
         1});
    parser.add_argument(
        {{"--render-format"},
         tr("Specify the format for --render. If omitted it's determined based on the file name. "
            "See --render-format-list for a list of supported formats."),
         Argument::Text,
         {},
         "RENDER-FORMAT",
         {},
         1});
    // Text rather than a number, because `all` is accepted too; left out, it is "0".
    parser.add_argument({{"--frame"},
                         tr("Frame number to render, use `all` to render all frames"),
                         Argument::Text,
                         QString("0"),
                         "FRAME",
                         {},
                         1});
    parser.add_argument({{"--render-format-list"},
                         tr("Shows possible values for --render-format"),
                         Argument::Flag,
                         {},
                         {},
                         {},
                         1});

    return parser.parse(arguments, 1);
}

bool opens_window(int argc, const char* const* argv)
{
    // Arguments are compared whole, wherever they stand. --export-format and --render-format are
    // absent as they only qualify another option: given alone, they still open the window.
    static const QSet<QByteArray> window_less = {
        "--help",
        "-h",
        "--version",
        "-v",
        "--export",
        "-o",
        "--render",
        "-r",
        "--export-format-list",
        "--render-format-list",
    };
    // Starts past the program's name, so a run without arguments opens the window.
    for ( int i = 1; i < argc; ++i )
        if ( window_less.contains(QByteArray(argv[i])) )
            return false;
    return true;
}

bool choose_platform(int argc, const char* const* argv)
{
    // A platform the user chose wins over everything below, even with no display; an empty value
    // counts as none.
    if ( !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") )
        return true;
    if ( !opens_window(argc, argv) )
    {
        // Set before the application object is made, since Qt reads the variable while
        // constructing it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    // One display variable with a value is enough; Qt picks the platform itself.
    for ( const char* name : {"DISPLAY", "WAYLAND_DISPLAY"} )
        if ( !qEnvironmentVariableIsEmpty(name) )
            return true;
    app::cli::show_message(
        tr("Cannot show the window: there is no display (DISPLAY and WAYLAND_DISPLAY are "
           "not set)"),
        true);
    return false;
}

DisplayAside::DisplayAside(int argc, const char* const* argv)
{
    // Must be made after choose_platform(), which sets the value tested here. A window-less run on
    // another platform keeps its display.
    if ( opens_window(argc, argv) || qgetenv("QT_QPA_PLATFORM") != "offscreen" )
        return;
    for ( const char* name : {"DISPLAY", "WAYLAND_DISPLAY"} )
    {
        // A variable set but empty is also put aside, so that it comes back empty rather than
        // missing.
        if ( !qEnvironmentVariableIsSet(name) )
            continue;
        // The value is copied before the variable is unset, which would lose it.
        hidden_.emplace_back(name, qgetenv(name));
        qunsetenv(name);
    }
}

DisplayAside::~DisplayAside()
{
    // Variables that were not set at the start are not in the list and stay unset.
    for ( const auto& [name, value] : hidden_ )
        qputenv(name, value);
}

} // namespace kelvane::gui
