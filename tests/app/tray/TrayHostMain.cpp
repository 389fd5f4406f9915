#include <cstdio>

#include <QCoreApplication>

#include "TrayHost.h"

// The test's tray host on its own, for measuring Nulva in a tray (bench/idle-cost.sh): owns
// the StatusNotifierWatcher until it is killed and prints each item that registers.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    nulva::test::TrayHost host;
    if (!host.start()) {
        std::fprintf(stderr, "tray host: the watcher's name is taken\n");
        return 1;
    }
    QObject::connect(&host, &nulva::test::TrayHost::StatusNotifierItemRegistered, [](const QString& item) {
        std::printf("registered %s\n", qPrintable(item));
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
