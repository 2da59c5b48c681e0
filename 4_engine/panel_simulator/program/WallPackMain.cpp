// corvane-wall-pack: writes the fixture pack of a wall description's panel types (the bundle file
// that a unit installs, built-in or imported) from the wall and the description of its card types
// (WallFixturePack.h). Ends with 1, the reason on standard error, when either does not read or the
// description does not cover the wall.

#include "panel_simulator/WallFixturePack.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-wall-pack"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the fixture pack of a wall's panel types."));
    parser.addHelpOption();
    const QCommandLineOption wallOption(QStringLiteral("wall"), QStringLiteral("The wall description."),
                                        QStringLiteral("file"));
    const QCommandLineOption typesOption(
        QStringLiteral("types"), QStringLiteral("The description of the wall's panel types."), QStringLiteral("file"));
    const QCommandLineOption outputOption(QStringLiteral("output"), QStringLiteral("The pack's bundle file (.ldx)."),
                                          QStringLiteral("file"));
    parser.addOption(wallOption);
    parser.addOption(typesOption);
    parser.addOption(outputOption);
    parser.process(application);
    if (!parser.isSet(wallOption) || !parser.isSet(typesOption) || !parser.isSet(outputOption)) {
        std::fprintf(stderr, "corvane-wall-pack: --wall, --types and --output are needed\n");
        return 2;
    }

    QString error;
    const std::optional<PanelWall> wall = loadPanelWall(parser.value(wallOption), &error);
    std::optional<WallPanelTypes> types;
    if (wall)
        types = loadWallPanelTypes(parser.value(typesOption), &error);
    std::optional<WallFixturePack> pack;
    if (types) {
        pack = wallFixturePack(*wall, *types, &error);
        if (!pack)
            error = QStringLiteral("%1: %2").arg(parser.value(wallOption), error);
    }
    if (!pack || !writeWallFixturePack(*pack, parser.value(outputOption), &error)) {
        std::fprintf(stderr, "corvane-wall-pack: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("corvane-wall-pack: pack \"%s\" (%s) with %zu panel types written to %s\n", qPrintable(pack->pack.name),
                qPrintable(pack->pack.id.toString()), pack->templates.size(), qPrintable(parser.value(outputOption)));
    return 0;
}
