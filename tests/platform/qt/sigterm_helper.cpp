// A Qt program with a worker thread that already runs when the SIGTERM handling is
// installed. Each terminate request is printed; after `needed` of them the program quits
// through its event loop and exits 0.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <QApplication>

#include "platform/appkit/qt/QtAppPort.h"
#include "platform/foundation/qt/QtRunLoop.h"
#include "services/TerminationSignal.h"

int main(int argc, char** argv)
{
    const int needed = argc > 1 ? std::atoi(argv[1]) : 1;
    QApplication application(argc, argv);
    platform::QtRunLoop loop;
    platform::QtAppPort app;
    platform::AppPort::setShared(&app);

    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return done; });
    });

    int requests = 0;
    app.setTerminationHandler([&] {
        ++requests;
        std::printf("should-terminate %d\n", requests);
        std::fflush(stdout);
        if (requests >= needed)
            QCoreApplication::quit();
    });
    ravozozerir::TerminationSignal::install();
    std::printf("ready\n");
    std::fflush(stdout);

    const int status = application.exec();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
    worker.join();
    platform::AppPort::setShared(nullptr);
    std::printf("exit %d\n", requests);
    return status;
}
