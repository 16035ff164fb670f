// The photo capture screen: viewfinder, preview (turn, mark a rectangle)
// and recognition preview. Every file operation goes through the context
// object "ocr_provider", the camera through "capture_camera".
import QtQuick 2.15

Rectangle {
    id: screen
    objectName: "photoCaptureScreen"
    color: "black"
    width: 800
    height: 600

    property bool can_ocr: false
    property bool hide_cancel: false
    property string imagePath: ""
    property bool clipped: false
    property string ocrPage: ""

    signal cameraExited(bool is_cancel, bool for_ocr, string image_url, bool is_clip,
                        rect client_rect, rect selected_rect)

    function resetCamera() {
        if (imagePath !== "")
            ocr_provider.removeImageFile(imagePath)
        ocr_provider.clearOCRCache()
        if (state === "PhotoCapture")
            enterCapture()
        else
            state = "PhotoCapture"
    }
    function stopCamera() {
        if (cameraLoader.item)
            cameraLoader.item.stop()
    }

    function clientRect() {
        return Qt.rect(preview.x, preview.y, preview.width, preview.height)
    }
    function markRect() {
        return Qt.rect(mark.x, mark.y, mark.width, mark.height)
    }
    function enterCapture() {
        imagePath = ""
        preview.source = ""
        ocrPage = ""
        if (cameraLoader.item) {
            cameraLoader.item.deviceId = capture_camera.storedDeviceId()
            cameraLoader.item.start()
        }
    }
    function showPicture() {
        preview.source = ""
        preview.source = ocr_provider.toFileUrlPath(imagePath)
    }
    function resetMark() {
        mark.visible = false
        mark.width = Math.max(100, preview.width / 2)
        mark.height = Math.max(32, preview.height / 2)
        mark.x = (preview.width - mark.width) / 2
        mark.y = (preview.height - mark.height) / 2
        clipped = false
    }
    function redo() {
        if (imagePath !== "")
            ocr_provider.removeImageFile(imagePath)
        ocr_provider.clearOCRCache()
        state = "PhotoCapture"
    }
    function pictureSaved(path) {
        ocr_provider.adoptCaptureFile(path)
        if (cameraLoader.item)
            cameraLoader.item.stop()
        imagePath = path
        if (ocr_provider.isIphone())
            ocr_provider.rotateImageRight(path)
        else
            ocr_provider.removeImageTransformation(path)
        ocr_provider.autoCropImage(path)
        showPicture()
        resetMark()
        state = "PhotoPreview"
    }
    function accept() {
        cameraExited(false, state === "OCRPreview", imagePath, clipped, clientRect(), markRect())
    }
    function cancel() {
        var forOcr = state === "OCRPreview"
        var path = imagePath
        ocr_provider.removeImageFile(path)
        ocr_provider.clearOCRCache()
        if (path !== "") {
            imagePath = ""
            preview.source = ""
        }
        cameraExited(true, forOcr, "", clipped, clientRect(), markRect())
    }
    function runOcr() {
        if (clipped)
            ocrPage = ocr_provider.ocrImageFileByRectangle(imagePath, clientRect(), markRect())
        else
            ocrPage = ocr_provider.ocrImageFile(imagePath)
    }

    state: "PhotoCapture"
    states: [
        State { name: "PhotoCapture" },
        State { name: "PhotoPreview" },
        State { name: "OCRPreview" }
    ]
    onStateChanged: {
        if (state === "PhotoCapture") {
            enterCapture()
        } else if (state === "OCRPreview") {
            ocrPage = ocr_provider.ocrWaitMessage()
            ocrStart.restart()
        }
    }
    Component.onCompleted: enterCapture()

    // Lets the wait text be painted before the request blocks.
    Timer {
        id: ocrStart
        interval: 0
        onTriggered: screen.runOcr()
    }

    Item {
        id: area
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: buttons.left

        Loader {
            id: cameraLoader
            objectName: "cameraLoader"
            anchors.fill: parent
            visible: screen.state === "PhotoCapture"
            source: capture_camera.cameraComponent()
            onLoaded: {
                item.imageSaved.connect(screen.pictureSaved)
                if (screen.state === "PhotoCapture")
                    screen.enterCapture()
            }
        }

        Image {
            id: preview
            objectName: "previewImage"
            anchors.fill: parent
            visible: screen.state === "PhotoPreview"
            fillMode: Image.PreserveAspectFit
            asynchronous: false
            cache: false
            autoTransform: false

            Rectangle {
                id: mark
                objectName: "markRect"
                visible: false
                color: "#404682b4"
                border.color: "steelblue"
                border.width: 2
                onVisibleChanged: screen.clipped = visible

                MouseArea {
                    anchors.fill: parent
                    drag.target: mark
                    drag.minimumX: 0
                    drag.minimumY: 0
                    drag.maximumX: preview.width - mark.width
                    drag.maximumY: preview.height - mark.height
                }
                Repeater {
                    model: [[0, 0], [0.5, 0], [1, 0], [0, 0.5], [1, 0.5], [0, 1], [0.5, 1], [1, 1]]
                    delegate: Rectangle {
                        property real hx: modelData[0]
                        property real hy: modelData[1]
                        width: 24
                        height: 24
                        x: hx * mark.width - 12
                        y: hy * mark.height - 12
                        color: "steelblue"
                        MouseArea {
                            anchors.fill: parent
                            property point start
                            onPressed: start = Qt.point(mouse.x, mouse.y)
                            onPositionChanged: {
                                var dx = mouse.x - start.x
                                var dy = mouse.y - start.y
                                if (hx === 0) {
                                    var w = Math.max(100, mark.width - dx)
                                    mark.x += mark.width - w
                                    mark.width = w
                                } else if (hx === 1) {
                                    mark.width = Math.max(100, mark.width + dx)
                                }
                                if (hy === 0) {
                                    var h = Math.max(32, mark.height - dy)
                                    mark.y += mark.height - h
                                    mark.height = h
                                } else if (hy === 1) {
                                    mark.height = Math.max(32, mark.height + dy)
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: ocrView
            objectName: "ocrView"
            anchors.fill: parent
            color: "white"
            visible: screen.state === "OCRPreview"
            Flickable {
                anchors.fill: parent
                anchors.margins: 12
                contentWidth: width
                contentHeight: ocrText.paintedHeight
                clip: true
                Text {
                    id: ocrText
                    objectName: "ocrText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.family: "SimSun"
                    font.pointSize: 20
                    text: screen.ocrPage
                }
            }
        }
    }

    Column {
        id: buttons
        objectName: "buttonColumn"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        spacing: 8

        CaptureButton {
            objectName: "focusButton"
            source: "qrc:///images/camera_focus.png"
            visible: screen.state === "PhotoCapture"
            onClicked: if (cameraLoader.item && !cameraLoader.item.locked) cameraLoader.item.searchAndLock()
        }
        CaptureButton {
            objectName: "captureButton"
            source: screen.state === "PhotoCapture" ? "qrc:///images/camera_capture.png"
                                                    : "qrc:///images/camera_redo_capture.png"
            visible: screen.state !== "PhotoCapture" || (cameraLoader.item !== null && cameraLoader.item.readyForCapture)
            onClicked: {
                if (screen.state === "PhotoCapture")
                    cameraLoader.item.capture()
                else
                    screen.redo()
            }
        }
        CaptureButton {
            objectName: "switchButton"
            source: "qrc:///images/camera_switch.png"
            visible: screen.state === "PhotoCapture"
            onClicked: deviceMenu.visible = !deviceMenu.visible
        }
        CaptureButton {
            objectName: "rotateLeftButton"
            source: "qrc:///images/rotate_left.png"
            visible: screen.state === "PhotoPreview"
            onClicked: {
                ocr_provider.rotateImageLeft(screen.imagePath)
                screen.showPicture()
                screen.resetMark()
            }
        }
        CaptureButton {
            objectName: "rotateRightButton"
            source: "qrc:///images/rotate_right.png"
            visible: screen.state === "PhotoPreview"
            onClicked: {
                ocr_provider.rotateImageRight(screen.imagePath)
                screen.showPicture()
                screen.resetMark()
            }
        }
        CaptureButton {
            objectName: "rectangleButton"
            source: "qrc:///images/camera_rectangle.png"
            visible: screen.state === "PhotoPreview" && screen.can_ocr
            onClicked: mark.visible = !mark.visible
        }
        CaptureButton {
            objectName: "ocrButton"
            source: "qrc:///images/camera_ocr.png"
            visible: screen.state === "PhotoPreview" && screen.can_ocr
            onClicked: screen.state = "OCRPreview"
        }
        CaptureButton {
            objectName: "okButton"
            source: screen.state === "OCRPreview" ? "qrc:///images/camera_import.png"
                                                  : "qrc:///images/camera_save.png"
            visible: screen.state !== "PhotoCapture"
            onClicked: screen.accept()
        }
        CaptureButton {
            objectName: "cancelButton"
            source: "qrc:///images/camera_cancel.png"
            visible: !screen.hide_cancel
            onClicked: screen.cancel()
        }
    }

    // The camera choice.
    Rectangle {
        id: deviceMenu
        objectName: "deviceMenu"
        visible: false
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
        width: 260
        height: deviceColumn.height + 16
        color: "#e0202020"
        radius: 4
        Column {
            id: deviceColumn
            x: 8
            y: 8
            width: parent.width - 16
            Repeater {
                model: deviceMenu.visible ? capture_camera.deviceList() : []
                delegate: Text {
                    width: deviceColumn.width
                    height: 32
                    color: "white"
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: modelData.description
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            capture_camera.storeDeviceId(modelData.id)
                            deviceMenu.visible = false
                            if (cameraLoader.item) {
                                cameraLoader.item.stop()
                                cameraLoader.item.deviceId = modelData.id
                                cameraLoader.item.start()
                            }
                        }
                    }
                }
            }
        }
    }
}
