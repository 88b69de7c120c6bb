import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The settings home: the line's state with "Verbinden" or "Trennen", the row that opens the
// setup wizard again, and one row per settings page with its live one-line summary. A row
// pushes that page's SettingsPageView onto the stack the home stands in; the wizard's row
// only asks for the wizard (setupRequested), which the main window shows. When the home
// leaves the screen a ringtone preview stops.
Page {
    id: home

    objectName: "settingsHome"
    title: "Einstellungen"
    background: null

    signal setupRequested()

    function openPage(page) {
        const stack = home.StackView.view
        if (stack)
            stack.push(pageView, { page: page })
    }

    StackView.onDeactivating: Phone.stopPreview()
    Component.onDestruction: Phone.stopPreview()

    SettingsHome {
        id: summaries
    }
    LineControls {
        id: line
    }
    Component {
        id: pageView
        SettingsPageView {}
    }

    SettingsForm {
        anchors.fill: parent

        RowGroup {
            StatusHeader {
                Layout.fillWidth: true
                canConnect: line.canConnect
                registered: line.registered
            }
        }

        RowGroup {
            ItemDelegate {
                id: wizardRow
                objectName: "setupWizardRow"
                Layout.fillWidth: true
                Accessible.name: "Einrichtungsassistent starten"
                onClicked: home.setupRequested()

                contentItem: RowLayout {
                    spacing: 12

                    SettingsIcon {
                        symbol: "wand.and.stars"
                        tint: SettingsPages.systemColor("purple")
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true

                        Label {
                            text: "Einrichtungsassistent starten"
                            Layout.fillWidth: true
                        }
                        Label {
                            text: "Schritt für Schritt mit dem Router verbinden"
                            font.pixelSize: TextStyles.caption
                            color: wizardRow.palette.placeholderText
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }

        RowGroup {
            PageRow {
                page: SettingsPage.Value.phone
                summary: summaries.summaries[SettingsPage.Value.phone] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.fritzData
                summary: summaries.summaries[SettingsPage.Value.fritzData] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.audio
                summary: summaries.summaries[SettingsPage.Value.audio] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.ringtone
                summary: summaries.summaries[SettingsPage.Value.ringtone] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.design
                summary: summaries.summaries[SettingsPage.Value.design] ?? ""
                lastInGroup: true
                onChosen: home.openPage(page)
            }
        }
        RowGroup {
            PageRow {
                page: SettingsPage.Value.announcements
                summary: summaries.summaries[SettingsPage.Value.announcements] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.quickActions
                summary: summaries.summaries[SettingsPage.Value.quickActions] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.schedule
                summary: summaries.summaries[SettingsPage.Value.schedule] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.filter
                summary: summaries.summaries[SettingsPage.Value.filter] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.contacts
                summary: summaries.summaries[SettingsPage.Value.contacts] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.notifications
                summary: summaries.summaries[SettingsPage.Value.notifications] ?? ""
                lastInGroup: true
                onChosen: home.openPage(page)
            }
        }
        RowGroup {
            PageRow {
                page: SettingsPage.Value.permissions
                summary: summaries.summaries[SettingsPage.Value.permissions] ?? ""
                onChosen: home.openPage(page)
            }
            PageRow {
                page: SettingsPage.Value.troubleshooting
                summary: summaries.summaries[SettingsPage.Value.troubleshooting] ?? ""
                lastInGroup: true
                onChosen: home.openPage(page)
            }
        }
    }

    // A group of rows in a box, as the grouped form draws its sections.
    component RowGroup: Frame {
        id: group
        default property alias rows: rowColumn.data
        padding: 1
        Layout.fillWidth: true
        background: Rectangle {
            color: group.palette.base
            border.color: group.palette.mid
            radius: 8
        }

        ColumnLayout {
            id: rowColumn
            width: parent.width
            spacing: 0
        }
    }

    // The line's state: the program's icon, its name and the badge (or the mode's line), and
    // in SIP mode the button that connects or disconnects.
    component StatusHeader: RowLayout {
        id: header

        property bool canConnect
        property bool registered
        readonly property bool sipMode: Phone.mode === CallMode.Value.sip

        spacing: 14

        Image {
            source: "qrc:/ReziziRiza/icons/de.local.ReziziRiza.svg"
            sourceSize.width: 52
            sourceSize.height: 52
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Layout.leftMargin: 8
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true

            Label {
                text: "ReziziRiza"
                font.pixelSize: TextStyles.title3
                font.bold: true
            }
            RegistrationBadge {
                objectName: "registrationBadge"
                visible: header.sipMode
                state: Phone.registration
                message: Phone.registrationMessage
                Layout.fillWidth: true
            }
            Label {
                objectName: "modeLine"
                visible: !header.sipMode
                text: SettingsPages.modeLine(Phone.mode)
                font.pixelSize: TextStyles.callout
                color: palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Button {
            objectName: "disconnectButton"
            visible: header.sipMode && header.registered
            text: "Trennen"
            onClicked: Phone.disconnect()
            Layout.rightMargin: 8
        }
        Button {
            objectName: "connectButton"
            visible: header.sipMode && !header.registered
            text: "Verbinden"
            highlighted: true
            enabled: header.canConnect
            onClicked: Phone.connect()
            Layout.rightMargin: 8
        }
    }

    // One page of the catalogue: its tile, title and summary; a click opens it.
    component PageRow: ItemDelegate {
        id: row

        property int page
        property string summary
        property bool lastInGroup
        signal chosen()

        objectName: "row-" + SettingsPages.id(page)
        Layout.fillWidth: true
        Accessible.name: SettingsPages.title(page)
        onClicked: chosen()

        contentItem: RowLayout {
            spacing: 12

            SettingsIcon {
                page: row.page
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: SettingsPages.title(row.page)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "summary"
                    text: row.summary
                    font.pixelSize: TextStyles.caption
                    color: row.palette.placeholderText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
            SymbolIcon {
                symbol: "chevron.right"
                size: 16
                color: row.palette.placeholderText
            }
        }

        Rectangle {
            visible: !row.lastInGroup
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.leftMargin: 52
            anchors.right: parent.right
            height: 1
            color: row.palette.mid
            opacity: 0.5
        }
    }
}
