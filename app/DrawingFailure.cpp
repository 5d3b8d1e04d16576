#include "app/DrawingFailure.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcApp, "ztl.app")
}

void DrawingFailure::watch(QQmlApplicationEngine& engine)
{
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [](QObject* object) {
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window)
            return;
        // The scene graph picks its renderer once per process, before the first window exists:
        // another one cannot be tried from here, only named.
        QObject::connect(window, &QQuickWindow::sceneGraphError, window,
                         [](QQuickWindow::SceneGraphError, const QString& message) {
                             qCCritical(lcApp).noquote()
                                 << "The window cannot be drawn:" << message
                                 << "Started with QT_QUICK_BACKEND=software, it is drawn without OpenGL.";
                             QCoreApplication::exit(kExitStatus);
                         });
    });
}

} // namespace ztl
