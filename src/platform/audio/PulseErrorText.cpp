/*
 * Sorts PulseAudio error codes into a few German phrases, with the library's own text as the
 * fallback.
 */
#include "platform/audio/PulseErrorText.h"

#include <pulse/def.h>
#include <pulse/error.h>

namespace rz {

std::string pulseErrorText(int code)
{
    // Matches positive codes only: a negated one, as many PulseAudio calls return it, gets the
    // fallback.
    switch (code) {
    case PA_ERR_NOENTITY: return "Gerät nicht vorhanden";
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_BADSTATE: return "Sound-Server nicht erreichbar";
    case PA_ERR_TIMEOUT: return "Sound-Server antwortet nicht";
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY: return "Zugriff verweigert";
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID: return "Format nicht unterstützt";
    case PA_ERR_KILLED: return "Gerät entfernt";
    case PA_ERR_BUSY: return "Gerät belegt";
    default: break;
    }
    const char* text = pa_strerror(code);
    // Appending a null text would be undefined behaviour.
    return std::string("Fehler des Sound-Servers (") + (text ? text : "unbekannt") + ")";
}

} // namespace rz
