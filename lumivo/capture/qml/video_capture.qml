// The video capture screen: record with the camera, watch the clip, hand it
// over. File operations go through "ocr_provider", the device list through
// "capture_camera".
import QtQuick 2.15
import QtMultimedia 5.15

Rectangle {
    id: screen
    objectName: "videoCaptureScreen"
    color: "black"
    width: 800
    height: 600
    state: "VideoCapture"

    property string clipPath: ""
    readonly property var camera: cameraLoader.item

    signal cameraExited(bool is_cancel, string video_file_path)

    function resetCamera() {
        ocr_provider.clearOCRCache()
        if (state === "VideoCapture")
            startCamera()
        else
            state = "VideoCapture"
    }
    function stopCamera() {
        if (camera)
            camera.stop()
        player.stop()
    }
    function startCamera() {
        if (camera) {
            camera.deviceId = capture_camera.storedDeviceId()
            camera.start()
        }
    }
    function switchCamera() {
        var devices = capture_camera.deviceList()
        if (devices.length < 2 || !camera)
            return
        var next = 0
        for (var i = 0; i < devices.length; ++i)
            if (devices[i].id === camera.deviceId)
                next = (i + 1) % devices.length
        capture_camera.storeDeviceId(devices[next].id)
        camera.stop()
        camera.deviceId = devices[next].id
        camera.start()
    }

    states: [
        State { name: "VideoCapture" },
        State { name: "VideoPreview" }
    ]
    onStateChanged: {
        if (state === "VideoPreview") {
            if (camera)
                camera.stop()
            player.source = ocr_provider.toFileUrlPath(clipPath)
            player.play()
        } else {
            player.stop()
            player.source = ""
            startCamera()
        }
    }

    Loader {
        id: cameraLoader
        objectName: "cameraLoader"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: buttons.left
        visible: screen.state === "VideoCapture"
        source: ocr_provider.videoCameraComponent()
        onLoaded: screen.startCamera()
    }
    Connections {
        target: cameraLoader.item
        function onClipSaved(path) {
            // Only the latest clip is kept: the screen hands over that one.
            ocr_provider.adoptClipFile(path)
            screen.clipPath = path
        }
    }

    MediaPlayer {
        id: player
        onStopped: if (screen.state === "VideoPreview") screen.state = "VideoCapture"
    }
    VideoOutput {
        anchors.fill: parent
        visible: screen.state === "VideoPreview"
        source: player
        fillMode: VideoOutput.PreserveAspectFit
        MouseArea {
            anchors.fill: parent
            enabled: screen.state === "VideoPreview"
            onClicked: screen.state = "VideoCapture"
        }
    }

    Column {
        id: buttons
        objectName: "buttonColumn"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        visible: screen.state === "VideoCapture"
        spacing: 8

        CaptureButton {
            objectName: "focusButton"
            source: "qrc:///images/camera_focus.png"
            visible: screen.camera !== null && screen.camera.canFocus
            onClicked: if (!screen.camera.locked) screen.camera.searchAndLock()
        }
        CaptureButton {
            objectName: "recordButton"
            source: "qrc:///images/record_start.png"
            visible: screen.camera !== null && screen.camera.canRecord
            onClicked: screen.camera.record()
        }
        CaptureButton {
            objectName: "stopButton"
            source: "qrc:///images/record_stop.png"
            visible: screen.camera !== null && screen.camera.recording
            onClicked: screen.camera.stopRecording()
        }
        CaptureButton {
            objectName: "viewButton"
            source: "qrc:///images/record_play.png"
            visible: screen.clipPath !== "" && !(screen.camera && screen.camera.recording)
            onClicked: screen.state = "VideoPreview"
        }
        CaptureButton {
            objectName: "switchButton"
            source: "qrc:///images/camera_switch.png"
            visible: !(screen.camera && screen.camera.recording)
            onClicked: screen.switchCamera()
        }
        CaptureButton {
            objectName: "okButton"
            source: "qrc:///images/camera_save.png"
            visible: screen.clipPath !== "" && !(screen.camera && screen.camera.recording)
            onClicked: screen.cameraExited(false, screen.clipPath)
        }
        CaptureButton {
            objectName: "cancelButton"
            source: "qrc:///images/camera_cancel.png"
            onClicked: {
                if (screen.clipPath !== "")
                    ocr_provider.removeImageFile(screen.clipPath)
                screen.clipPath = ""
                screen.cameraExited(true, "")
            }
        }
    }
}
