import QtQuick 2.15

Item {
    id: button
    property alias source: icon.source
    signal clicked()
    width: 48
    height: 48
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 6
        color: area.pressed ? "#50ffffff" : "transparent"
    }
    Image {
        id: icon
        anchors.centerIn: parent
        width: 40
        height: 40
        sourceSize.width: 40
        sourceSize.height: 40
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
