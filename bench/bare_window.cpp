// The baseline of bench/startup.sh: the least a Qt Quick program does to show a window with
// one line of text, built with the same Qt and flags as the program.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick

Window {
    title: "Bare"
    visible: true
    width: 720
    height: 720

    Text {
        anchors.centerIn: parent
        text: "Bare Qt Quick window"
        font.pixelSize: 28
    }
}
)");
    return QGuiApplication::exec();
}
