#pragma once

#include "sounds/SimpleAudioPlayer.h"

#include <QtQml/qqml.h>

namespace rz {

// The audio-file player as pages make it: SimpleAudioPlayer { id: player }.
struct SimpleAudioPlayerForeign {
    Q_GADGET
    QML_FOREIGN(rz::SimpleAudioPlayer)
    QML_NAMED_ELEMENT(SimpleAudioPlayer)
};

} // namespace rz
