#include "sip/SIPClient.h"

namespace rz {

// The call layer ends its dialogs here; without calls there is nothing to end.

void SIPClient::endDialogsLocally()
{
}

void SIPClient::endDialogsForUnregister()
{
}

} // namespace rz
