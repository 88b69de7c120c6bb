import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Setup

// The setup wizard over the main window: the header with the progress and "Später", the
// current step in a scrolling column at most 640 wide, and the footer with "Zurück" and the
// step's own buttons (Return runs the default one). Everything it decides is SetupWizard's;
// this file only shows it. It ends with `finished`; true when the user wants a test call.
Item {
    id: view

    objectName: "setupWizardView"
    readonly property SetupWizard wizard: wizardState
    // The footer's default action, which Return runs ("" when the step has none).
    readonly property string defaultAction: {
        for (const button of wizardState.footerButtons) {
            if (button.isDefault)
                return button.action
        }
        return ""
    }
    signal finished(bool testCall)

    function stepFile(step) {
        switch (step) {
        case SetupStep.Value.welcome: return "WelcomeStep.qml"
        case SetupStep.Value.requirements: return "RequirementsStep.qml"
        case SetupStep.Value.router: return "RouterStep.qml"
        case SetupStep.Value.routerHelp: return "RouterHelpStep.qml"
        case SetupStep.Value.unsupported: return "UnsupportedStep.qml"
        case SetupStep.Value.login: return "LoginStep.qml"
        case SetupStep.Value.createPhone: return "CreatePhoneStep.qml"
        case SetupStep.Value.credentials: return "CredentialsStep.qml"
        case SetupStep.Value.permissions: return "PermissionsStep.qml"
        case SetupStep.Value.fritzData: return "FritzDataStep.qml"
        default: return "DoneStep.qml"
        }
    }

    function showStep() {
        stepLoader.setSource(stepFile(wizardState.step), { "wizard": wizardState })
        scroller.ScrollBar.vertical.position = 0
        stepFade.restart()
    }

    SetupWizard {
        id: wizardState
        account: Phone.account
        registered: Phone.line.registration === RegistrationState.Value.registered
        routerDataEnabled: FritzBox.enabled
        onStepChanged: view.showStep()
        onFinished: (testCall) => view.finished(testCall)
    }
    Component.onCompleted: showStep()

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: view.visible && view.defaultAction !== "" && !closeConfirmation.visible
        onActivated: wizardState.trigger(view.defaultAction)
    }

    Rectangle {
        anchors.fill: parent
        color: view.palette.window
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "wizardHeader"
            spacing: 12
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 12

            SymbolIcon {
                symbol: "wand.and.stars"
                size: TextStyles.title2 + 4
                color: Theme.accentColor
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: "Einrichtung"
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "progressText"
                    visible: text !== ""
                    text: wizardState.progressText
                    font.pixelSize: TextStyles.caption
                    color: view.palette.placeholderText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Button {
                objectName: "laterButton"
                text: "Später"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Assistent schließen"
                onClicked: closeConfirmation.open()
            }
        }
        Rectangle {
            color: view.palette.mid
            implicitHeight: 1
            Layout.fillWidth: true
        }
        ScrollView {
            id: scroller
            objectName: "wizardContent"
            contentWidth: availableWidth
            contentHeight: stepLoader.height + 48
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                id: stepLoader
                objectName: "stepLoader"
                readonly property int margin: 28
                x: Math.max(margin, (scroller.availableWidth - width) / 2)
                y: 24
                width: Math.max(0, Math.min(640, scroller.availableWidth - 2 * margin))
                height: implicitHeight

                NumberAnimation on opacity {
                    id: stepFade
                    from: 0
                    to: 1
                    duration: 200
                    easing.type: Easing.InOutQuad
                }
            }
        }
        Rectangle {
            color: view.palette.mid
            implicitHeight: 1
            Layout.fillWidth: true
        }
        RowLayout {
            objectName: "wizardFooter"
            spacing: 10
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 12

            Button {
                id: backButton
                objectName: "backButton"
                visible: wizardState.canGoBack
                text: "Zurück"
                Layout.preferredWidth: view.width < 440 ? implicitHeight + 12 : -1
                // In a narrow window the chevron alone says it, leaving room for the step's buttons.
                contentItem: SymbolLabel {
                    symbol: "chevron.left"
                    text: view.width < 440 ? "" : backButton.text
                }
                onClicked: wizardState.goBack()
            }
            Item {
                Layout.fillWidth: true
            }
            // A step offers two buttons at most: the same two show what each step offers.
            FooterButton {
                description: wizardState.footerButtons.length > 1 ? wizardState.footerButtons[0] : undefined
                onClicked: wizardState.trigger(command)
            }
            FooterButton {
                description: wizardState.footerButtons[wizardState.footerButtons.length - 1]
                onClicked: wizardState.trigger(command)
            }
        }
    }

    CloseConfirmation {
        id: closeConfirmation
        objectName: "closeConfirmation"
        onConfirmed: wizardState.quit()
    }
}
