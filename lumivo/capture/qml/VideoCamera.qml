// The real camera of the video screen: a camera in video mode with its
// viewfinder; clips go to the private capture folder.
import QtQuick 2.15
import QtMultimedia 5.15

Item {
    id: root
    property string deviceId: ""
    readonly property bool active: camera.cameraStatus === Camera.ActiveStatus
    readonly property bool canFocus: active && camera.focus.isFocusModeSupported(Camera.FocusAuto)
    readonly property bool locked: camera.lockStatus === Camera.Locked
    readonly property bool canRecord: camera.videoRecorder.recorderStatus === CameraRecorder.LoadedStatus
                                      && camera.videoRecorder.recorderState !== CameraRecorder.RecordingState
    readonly property bool recording: camera.videoRecorder.recorderState === CameraRecorder.RecordingState
    signal clipSaved(string path)

    property string pendingPath: ""

    function start() {
        camera.captureMode = Camera.CaptureVideo
        camera.start()
    }
    function stop() { camera.stop() }
    function record() {
        pendingPath = capture_camera.newClipPath()
        if (pendingPath === "")
            return
        camera.videoRecorder.outputLocation = pendingPath
        camera.videoRecorder.record()
    }
    function stopRecording() { camera.videoRecorder.stop() }
    function searchAndLock() { camera.searchAndLock() }

    Camera {
        id: camera
        deviceId: root.deviceId
        captureMode: Camera.CaptureVideo
        videoRecorder.resolution: "640x480"
        videoRecorder.frameRate: 30
        videoRecorder.onRecorderStatusChanged: {
            // The clip is complete once the recorder is back to loaded.
            if (videoRecorder.recorderStatus === CameraRecorder.LoadedStatus && root.pendingPath !== "") {
                var location = videoRecorder.actualLocation.toString()
                root.pendingPath = ""
                if (location.indexOf("file://") === 0)
                    location = decodeURIComponent(location.substring(7))
                if (location !== "")
                    root.clipSaved(location)
            }
        }
    }
    VideoOutput {
        anchors.fill: parent
        source: camera
        autoOrientation: true
        fillMode: VideoOutput.PreserveAspectFit
    }
}
