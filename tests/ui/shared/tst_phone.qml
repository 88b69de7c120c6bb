import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

// The phone controller as views reach it: Harness.phone puts it into each published state
// without a router, and the commands a view calls run the real controller.
RzTestCase {
    name: "Phone"

    function init() {
        Harness.phone.reset()
    }

    function test_theLineStatesAreShown() {
        compare(Phone.registration, RegistrationState.Value.off)
        Harness.phone.setRegistration("failed", "Benutzername oder Passwort falsch.")
        compare(Phone.registration, RegistrationState.Value.failed)
        compare(Phone.registrationMessage, "Benutzername oder Passwort falsch.")
        compare(Phone.line.registration, RegistrationState.Value.failed)
        compare(Phone.line.registrationMessage, "Benutzername oder Passwort falsch.")
        Harness.phone.setRegistration("registered")
        compare(Phone.registration, RegistrationState.Value.registered)
        compare(Phone.registrationMessage, "")
        Harness.phone.setMode("iPhone")
        compare(Phone.mode, CallMode.Value.iPhone)
        Harness.phone.setMode("demo")
        compare(Phone.mode, CallMode.Value.demo)
    }

    function test_eachCallStateWithItsParty() {
        Harness.phone.setCall("ringing", "0301112222", "Anna Berg")
        compare(Phone.state, PhoneCallState.Kind.ringing)
        compare(Phone.stateNumber, "0301112222")
        compare(Phone.currentNumber, "0301112222")
        compare(Phone.currentName, "Anna Berg")
        compare(Phone.hasStartedAt, false)

        Harness.phone.setCall("calling", "0401234567")
        compare(Phone.state, PhoneCallState.Kind.calling)
        compare(Phone.currentName, "")
        Harness.phone.setRemoteRinging(true)
        compare(Phone.remoteRinging, true)

        Harness.phone.setCall("connected", "0401234567")
        compare(Phone.state, PhoneCallState.Kind.connected)
        compare(Phone.hasStartedAt, true)
        compare(Phone.remoteRinging, false)
        Harness.phone.setHold(true, false, true)
        Harness.phone.setMuted(true)
        Harness.phone.setHDCall(true)
        Harness.phone.setVIP(true)
        compare(Phone.isHeld, true)
        compare(Phone.remoteHeld, true)
        compare(Phone.holdPending, false)
        compare(Phone.isMuted, true)
        compare(Phone.isHDCall, true)
        compare(Phone.currentIsVIP, true)

        Harness.phone.setCall("idle", "")
        compare(Phone.state, PhoneCallState.Kind.idle)
        compare(Phone.isMuted, false)
        compare(Phone.isHeld, false)
        compare(Phone.currentNumber, "")
    }

    function test_waitingAndHeldParties() {
        Harness.phone.setCall("connected", "0301112222", "Anna")
        Harness.phone.setWaitingCaller("0401234567", "Bernd", true)
        Harness.phone.setHeldCall("0509876543", "", false, 65, "Rückruf wegen Angebot")
        compare(Phone.hasWaitingCaller, true)
        compare(Phone.waitingCaller.number, "0401234567")
        compare(Phone.waitingCaller.name, "Bernd")
        compare(Phone.waitingCaller.isVIP, true)
        compare(Phone.hasHeldCall, true)
        compare(Phone.heldCall.name, "")
        compare(Phone.heldCall.memo, "Rückruf wegen Angebot")
        verify(Phone.heldCall.startedAt < Phone.startedAt)
        Harness.phone.clearWaitingCaller()
        Harness.phone.clearHeldCall()
        compare(Phone.hasWaitingCaller, false)
        compare(Phone.hasHeldCall, false)
    }

    function test_announcementsNoticesAndErrors() {
        Harness.phone.setCall("ringing", "0301112222")
        Harness.phone.setAnnouncement("record", "Urlaub – Ansage läuft …", "Urlaub")
        compare(Phone.hasActiveAnnouncement, true)
        compare(Phone.activeAnnouncement, AnnouncementAction.Value.record)
        compare(Phone.announcementStatus, "Urlaub – Ansage läuft …")
        compare(Phone.announcementReason, "Urlaub")
        Harness.phone.setAnnouncement("")
        compare(Phone.hasActiveAnnouncement, false)
        compare(Phone.announcementStatus, "")

        Harness.phone.setAudioNotice("Ton auf „Headset“ umgeschaltet")
        compare(Phone.audioNotice, "Ton auf „Headset“ umgeschaltet")
        Harness.phone.setLastError("Es läuft bereits ein Anruf.")
        compare(Phone.lastError, "Es läuft bereits ein Anruf.")
        Phone.lastError = ""
        compare(Phone.lastError, "")
    }

    function test_commandsRunTheRealController() {
        const rows = Store.history.calls.count
        Harness.phone.setCall("ringing", "0301112222", "Anna")
        Phone.answer()
        compare(Phone.state, PhoneCallState.Kind.connected)
        Phone.hangUp()
        compare(Phone.state, PhoneCallState.Kind.idle)
        compare(Store.history.calls.count, rows + 1)

        Harness.phone.setCall("ringing", "0301112222", "Anna")
        Phone.reject()
        compare(Store.history.calls.count, rows + 2)
        // Missed calls are told once no other has followed for a moment.
        Harness.phone.advance(1500)
        const shown = Harness.phone.notifications()
        compare(shown[shown.length - 1], "missed|Verpasster Anruf|0301112222|Anna (0301112222)")
    }

    function test_audioSettingsAreEditedFieldByFieldAndDevicesAreListed() {
        Phone.audioSettings.micGain = 2
        Phone.audioSettings.noiseSuppression = "medium"
        compare(Phone.audioSettings.micGain, 2)
        compare(Phone.audioSettings.noiseSuppression, "medium")
        const stored = JSON.parse(Harness.preferencesText()).audioSettings
        compare(stored.micGain, 2)
        compare(stored.noiseSuppression, "medium")
        Phone.audioSettings.micGain = 1
        Phone.audioSettings.noiseSuppression = "light"

        Phone.refreshAudioDevices()
        compare(Phone.inputDevices.length, 1)
        compare(Phone.inputDevices[0].id, "fake_mic")
        compare(Phone.outputDevices[0].name, "Lautsprecher")
        compare(Phone.audioTest, AudioTestMode.Value.none)
        compare(Phone.speakerTestInfo, "")
    }
}
