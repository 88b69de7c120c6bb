import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

// The badge follows the real controller's registration.
RzTestCase {
    name: "RegistrationBadge"

    RegistrationBadge {
        id: badge
        width: 400
        state: Phone.registration
        message: Phone.registrationMessage
    }

    function test_eachStateHasItsDotAndSentence_data() {
        return [
            { tag: "off", raw: "off", state: RegistrationState.Value.off, message: "", dot: SystemColors.grey, text: "Nicht verbunden" },
            { tag: "registering", raw: "registering", state: RegistrationState.Value.registering, message: "", dot: SystemColors.orange,
              text: "Verbinde mit der FRITZ!Box …" },
            { tag: "registered", raw: "registered", state: RegistrationState.Value.registered, message: "", dot: SystemColors.green,
              text: "Verbunden – bereit zum Telefonieren" },
            { tag: "failed", raw: "failed", state: RegistrationState.Value.failed, message: "Benutzername oder Passwort falsch.",
              dot: SystemColors.red, text: "Benutzername oder Passwort falsch." },
            { tag: "failed without a message", raw: "failed", state: RegistrationState.Value.failed, message: "", dot: SystemColors.red, text: "" }
        ]
    }

    function test_eachStateHasItsDotAndSentence(data) {
        Harness.phone.setRegistration(data.raw, data.message)
        compare(Phone.registration, data.state)
        compare(findChild(badge, "dot").color, data.dot)
        compare(findChild(badge, "text").text, data.text)
    }

    function test_aLongMessageWrapsAndKeepsItsHeight() {
        Harness.phone.setRegistration("failed",
                                 "Die FRITZ!Box antwortet nicht. Ist der Computer im FRITZ!Box-Netz und die Adresse der FRITZ!Box richtig?")
        const text = findChild(badge, "text")
        tryVerify(() => text.lineCount > 1)
        compare(badge.implicitHeight, text.height)
        verify(text.height >= text.contentHeight)
    }
}
