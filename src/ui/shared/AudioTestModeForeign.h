#pragma once

#include "calls/AudioTestMode.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// Which microphone test runs, for QML: AudioTestMode.Value.meter (see ButtonDesignForeign).
class AudioTestModeForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AudioTestMode)
    QML_UNCREATABLE("AudioTestMode holds only its cases")
    QML_EXTENDED_NAMESPACE(rz::AudioTestModeEnum)
};

} // namespace rz
