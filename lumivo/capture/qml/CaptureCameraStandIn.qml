// The stand-in camera: "captures" the fixture the program set, so the
// screens run where no camera exists.
import QtQuick 2.15

Item {
    id: root
    property string deviceId: ""
    property bool active: false
    readonly property bool readyForCapture: active
    property bool locked: false
    signal imageSaved(string path)

    function start() { active = true }
    function stop() { active = false }
    function capture() {
        var path = capture_camera.captureStandInPicture()
        if (path !== "")
            Qt.callLater(root.imageSaved, path)
    }
    function searchAndLock() { locked = true }
    function unlock() { locked = false }

    Rectangle {
        anchors.fill: parent
        color: "#303840"
        Text {
            anchors.centerIn: parent
            color: "white"
            text: root.active ? "Stand-in camera" : ""
        }
    }
}
