// The real camera of the capture screens: a still-image camera with its
// viewfinder. Pictures are written to the private capture folder.
import QtQuick 2.15
import QtMultimedia 5.15

Item {
    id: root
    property string deviceId: ""
    readonly property bool readyForCapture: camera.imageCapture.ready
    readonly property bool locked: camera.lockStatus === Camera.Locked
    signal imageSaved(string path)

    function start() {
        camera.captureMode = Camera.CaptureStillImage
        camera.start()
    }
    function stop() { camera.stop() }
    function capture() {
        var path = capture_camera.newPicturePath()
        if (path !== "")
            camera.imageCapture.captureToLocation(path)
    }
    function searchAndLock() { camera.searchAndLock() }
    function unlock() { camera.unlock() }

    Camera {
        id: camera
        deviceId: root.deviceId
        cameraState: Camera.LoadedState
        captureMode: Camera.CaptureStillImage
        focus.focusMode: Camera.FocusContinuous
        imageCapture.onImageSaved: function(requestId, path) {
            capture_camera.secureFile(path)
            root.imageSaved(path)
        }
    }
    VideoOutput {
        anchors.fill: parent
        source: camera
        autoOrientation: true
        fillMode: VideoOutput.PreserveAspectFit
    }
}
