#pragma once

#include "platform/audio/PulseConnection.h"

#include <chrono>

namespace rz {

// A sink that has had no stream asking for a short latency renders far ahead of time (a null
// sink two seconds at a go), and a new stream asking for a short one may take back only that
// short latency of it: a stream playing into the sink is first heard, and a recording of its
// monitor first gets data, only once the sink's clock has reached the end of what it rendered
// before, up to two seconds after the stream started. A device rewinds and never gets there;
// a virtual sink (a null sink, which only its monitor hears) does.
//
// These look at the sink behind `stream` (a stream that has just become ready): the sink it
// plays into, or the one whose monitor a filter source (a microphone made of it) hears. When
// that sink is not a device and reports more than `farAhead` of latency, it is suspended and
// resumed, which starts its clock afresh from now; what plays into it goes on where it was.
// They return whether they restarted the sink's clock. Not on the loop thread; every wait is
// bounded by the connection's timeout.
bool restartPlaybackSinkIfFarAhead(PulseConnection& connection, pa_stream* stream, std::chrono::milliseconds farAhead);
bool restartRecordedSinkIfFarAhead(PulseConnection& connection, pa_stream* stream, std::chrono::milliseconds farAhead);

} // namespace rz
