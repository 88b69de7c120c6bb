import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Overview

// The main window's start page: the greeting and today's date (and the line's state in SIP
// mode), a quick dial that takes a number or a name, four cards (open callbacks, new
// messages, today, reachability) whose open buttons show the section with the details, and
// the favourites. What it shows is OverviewModel's; it acts through the shared objects and
// `open(section)`, which the shell connects to App.section.
Page {
    id: page

    objectName: "page-overview"
    title: "Übersicht"
    background: null

    // The sidebar's search text, which the shell hands to every page; not used here.
    property string search
    readonly property alias model: overview
    readonly property bool idle: Phone.call.state === PhoneCallState.Kind.idle

    signal open(string section)

    OverviewModel {
        id: overview
    }

    function dialQuick() {
        if (overview.dialQuick(quickField.text))
            quickField.text = ""
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: column
            x: Math.max(20, (scroll.availableWidth - width) / 2)
            width: Math.min(1000, scroll.availableWidth - 40)
            spacing: 18

            Item { implicitHeight: 2 }

            // Header: the line's state beside the greeting, or below it where the two do not
            // fit side by side.
            GridLayout {
                id: header
                objectName: "header"
                columns: greetingColumn.implicitWidth + 14 + registrationBox.implicitWidth <= column.width ? 2 : 1
                columnSpacing: 14
                rowSpacing: 10
                Layout.fillWidth: true
                ColumnLayout {
                    id: greetingColumn
                    spacing: 4
                    Layout.fillWidth: true
                    Label {
                        objectName: "greeting"
                        text: overview.greeting
                        font.pixelSize: 28
                        font.bold: true
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "date"
                        text: overview.dateText
                        color: palette.placeholderText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                // The capsule takes its own height inside its cell. The layout may keep the
                // height the cell had while the capsule was still narrower than its line (the
                // text wrapped for that moment, when the line's state changed to a longer
                // sentence): Qt 6.4's nested layouts miss that later change of height.
                Item {
                    id: registrationCell
                    visible: Phone.mode === CallMode.Value.sip
                    implicitWidth: registrationBox.implicitWidth
                    implicitHeight: registrationBox.implicitHeight
                    Layout.maximumWidth: column.width
                    Layout.alignment: header.columns > 1 ? Qt.AlignRight | Qt.AlignVCenter : Qt.AlignLeft

                    Rectangle {
                        id: registrationBox
                        objectName: "registrationBox"
                        radius: 10
                        color: Qt.rgba(0.5, 0.5, 0.5, 0.1)
                        implicitWidth: Math.min(badge.implicitWidth + 24, 360)
                        implicitHeight: badge.implicitHeight + 16
                        width: parent.width
                        height: implicitHeight
                        anchors.verticalCenter: parent.verticalCenter
                        RegistrationBadge {
                            id: badge
                            x: 12
                            y: 8
                            width: parent.width - 24
                            state: Phone.registration
                            message: Phone.registrationMessage
                        }
                    }
                }
            }

            // Quick dial.
            Rectangle {
                radius: 12
                color: Qt.rgba(0.5, 0.5, 0.5, 0.1)
                implicitHeight: quickRow.implicitHeight + 28
                Layout.fillWidth: true
                RowLayout {
                    id: quickRow
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 10
                    SymbolIcon {
                        symbol: "phone.fill"
                        size: TextStyles.title3
                        color: Theme.accentColor
                    }
                    TextField {
                        id: quickField
                        objectName: "quickField"
                        placeholderText: "Nummer oder Name eingeben und ↩ drücken"
                        font.pixelSize: TextStyles.title3
                        background: null
                        // The field takes what the button leaves; its prompt elides.
                        Layout.preferredWidth: 80
                        Layout.fillWidth: true
                        onAccepted: page.dialQuick()
                    }
                    Button {
                        objectName: "quickDialButton"
                        enabled: page.idle && quickField.text.replace(/^[ \t]+|[ \t]+$/g, "") !== ""
                        highlighted: true
                        // Green only while it can call: a disabled call button looks like any disabled one.
                        palette.button: enabled ? Theme.answerColor : SystemColors.grey
                        palette.buttonText: "white"
                        Layout.minimumWidth: implicitWidth
                        contentItem: SymbolLabel {
                            symbol: "phone.fill"
                            text: "Anrufen"
                            color: "white"
                        }
                        onClicked: page.dialQuick()
                    }
                }
            }

            // The cards, in columns of at least 260.
            GridLayout {
                id: grid
                objectName: "cards"
                columns: Math.max(1, Math.floor((column.width + 14) / (260 + 14)))
                columnSpacing: 14
                rowSpacing: 14
                Layout.fillWidth: true

                OverviewCard {
                    objectName: "callbacksCard"
                    title: "Offene Rückrufe"
                    systemImage: "arrow.uturn.backward.circle.fill"
                    count: overview.openCallbackCount
                    tint: SystemColors.orange
                    Layout.fillWidth: true
                    Layout.preferredWidth: 260
                    Layout.alignment: Qt.AlignTop
                    onOpen: page.open("history")

                    Label {
                        visible: overview.callbackRows.length === 0
                        text: "Alles erledigt."
                        color: palette.placeholderText
                    }
                    Repeater {
                        objectName: "callbackRows"
                        model: overview.callbackRows
                        onItemAdded: (index, item) => {
                            item.callBack.connect(() => overview.dial(item.row.number))
                            item.done.connect(() => overview.markDone(item.row.id))
                        }
                        delegate: CallbackRow {
                            required property var modelData
                            row: modelData
                            canCall: Phone.call.state === PhoneCallState.Kind.idle && !modelData.anonymous
                            Layout.fillWidth: true
                        }
                    }
                }

                OverviewCard {
                    objectName: "messagesCard"
                    title: "Neue Nachrichten"
                    systemImage: "recordingtape"
                    count: overview.messageCount
                    tint: Theme.accentColor
                    Layout.fillWidth: true
                    Layout.preferredWidth: 260
                    Layout.alignment: Qt.AlignTop
                    onOpen: page.open("messages")

                    Label {
                        visible: overview.messageCount === 0
                        text: "Keine neuen Nachrichten."
                        color: palette.placeholderText
                    }
                    Repeater {
                        model: overview.messageRows
                        delegate: ColumnLayout {
                            id: messageRow
                            required property var modelData
                            spacing: 2
                            Layout.fillWidth: true
                            Label {
                                text: messageRow.modelData.title
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                text: messageRow.modelData.detail
                                font.pixelSize: TextStyles.caption
                                color: palette.placeholderText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                    }
                    SymbolLabel {
                        objectName: "routerMessages"
                        visible: overview.routerMessageLine !== ""
                        symbol: "network"
                        text: overview.routerMessageLine
                        pixelSize: TextStyles.caption
                        color: palette.placeholderText
                        Layout.fillWidth: true
                    }
                }

                OverviewCard {
                    objectName: "todayCard"
                    title: "Heute"
                    systemImage: "calendar"
                    tint: SystemColors.blue
                    Layout.fillWidth: true
                    Layout.preferredWidth: 260
                    Layout.alignment: Qt.AlignTop
                    onOpen: page.open("history")

                    RowLayout {
                        spacing: 18
                        Stat { objectName: "callsToday"; value: overview.callsToday; label: "Anrufe" }
                        Stat {
                            objectName: "missedToday"
                            value: overview.missedToday
                            label: "verpasst"
                            valueColor: overview.missedToday > 0 ? SystemColors.red : palette.windowText
                        }
                        Stat {
                            value: overview.openCallbackCount
                            label: "Rückrufe"
                            valueColor: overview.openCallbackCount > 0 ? SystemColors.orange : palette.windowText
                        }
                    }
                    Label {
                        objectName: "lastMissed"
                        visible: text !== ""
                        text: overview.lastMissedLine
                        font.pixelSize: TextStyles.caption
                        color: palette.placeholderText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }

                OverviewCard {
                    objectName: "statusCard"
                    title: "Erreichbarkeit"
                    systemImage: "clock.badge.checkmark"
                    tint: "#30B0C7"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 260
                    Layout.alignment: Qt.AlignTop
                    onOpen: page.open("settings")

                    ColumnLayout {
                        spacing: 6
                        Layout.fillWidth: true
                        Repeater {
                            objectName: "statusLines"
                            model: overview.statusLines
                            delegate: SymbolLabel {
                                required property var modelData
                                symbol: modelData.symbol
                                text: modelData.text
                                pixelSize: TextStyles.callout
                                color: modelData.tint === "orange" ? SystemColors.orange
                                       : modelData.tint === "green" ? SystemColors.green : palette.windowText
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }

            // Favourites.
            ColumnLayout {
                objectName: "favorites"
                visible: overview.favorites.length > 0
                spacing: 10
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        text: "Favoriten"
                        font.pixelSize: TextStyles.body
                        font.bold: true
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "allFavorites"
                        text: "Alle"
                        flat: true
                        onClicked: page.open("favorites")
                    }
                }
                ScrollView {
                    // A strip of tiles that goes on sideways beyond the page's edge.
                    property bool scrollsSideways: true
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    implicitHeight: favoriteRow.implicitHeight
                    Layout.fillWidth: true
                    Row {
                        id: favoriteRow
                        spacing: 16
                        Repeater {
                            objectName: "favoriteTiles"
                            model: overview.favorites
                            onItemAdded: (index, item) => item.clicked.connect(() => overview.dial(item.modelData.phone))
                            delegate: AbstractButton {
                                id: tile
                                required property var modelData
                                enabled: Phone.call.state === PhoneCallState.Kind.idle
                                width: 72
                                implicitHeight: contentItem.implicitHeight
                                ToolTip.visible: hovered
                                ToolTip.text: modelData.displayName + " anrufen"
                                contentItem: Column {
                                    spacing: 6
                                    AvatarView {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        size: 52
                                        initials: tile.modelData.initials
                                        imageData: tile.modelData.photo
                                    }
                                    Label {
                                        width: 72
                                        horizontalAlignment: Text.AlignHCenter
                                        text: tile.modelData.caption
                                        font.pixelSize: TextStyles.caption
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Item { implicitHeight: 2 }
        }
    }
}
