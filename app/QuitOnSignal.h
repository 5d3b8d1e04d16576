#pragma once

#include <QObject>

class QSocketNotifier;

namespace ztl {

// Turns SIGTERM and SIGINT into an orderly QCoreApplication::quit(), so a session logout or
// Ctrl+C tears the program down like closing its window does.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    static void onSignal(int signal);
    void drain();

    QSocketNotifier* notifier = nullptr;
};

} // namespace ztl
