// The stand-in camera of the video screen: a "recording" is a copy of the
// fixture clip the program set, so the screen runs where no camera exists.
import QtQuick 2.15

Item {
    id: root
    property string deviceId: ""
    property bool active: false
    readonly property bool canFocus: false
    readonly property bool locked: false
    readonly property bool canRecord: active && !recording
    property bool recording: false
    signal clipSaved(string path)

    function start() { active = true }
    function stop() { active = false }
    function record() { if (active) recording = true }
    function stopRecording() {
        if (!recording)
            return
        recording = false
        var path = capture_camera.captureStandInClip()
        if (path !== "")
            root.clipSaved(path)
    }
    function searchAndLock() {}

    Rectangle {
        anchors.fill: parent
        color: "#303840"
        Text {
            anchors.centerIn: parent
            color: "white"
            text: root.recording ? "Stand-in camera: recording" : (root.active ? "Stand-in camera" : "")
        }
    }
}
