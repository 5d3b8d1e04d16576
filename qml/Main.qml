import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window

    readonly property int designSize: 720
    readonly property int minimumSize: 480

    title: "Zentaloop"
    visible: true
    width: Math.max(minimumSize, Math.min(designSize, Screen.desktopAvailableWidth))
    height: Math.max(minimumSize, Math.min(designSize, Screen.desktopAvailableHeight))
    minimumWidth: minimumSize
    minimumHeight: minimumSize
    x: Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
    y: Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2

    Label {
        anchors.centerIn: parent
        text: "Zentaloop " + App.version
        font.pixelSize: 28
    }
}
