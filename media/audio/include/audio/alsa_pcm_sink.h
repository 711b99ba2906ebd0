// The PcmSink over ALSA.  One device thread per sink makes blocking writes
// of at most 1024 frames at a time, so a pause, a reset or a volume change
// takes effect within one such write.  A header counts as played once
// snd_pcm_delay shows that its last frame has left the device.  A pause uses
// snd_pcm_pause where the device can pause; elsewhere the unplayed frames
// are dropped and written again on restart.  The volume is a gain applied to
// the samples as they are written, so the system mixer is never touched; at
// full volume (the default) the samples pass unchanged.
//
// The device name is any ALSA PCM name: "default", "hw:0", or a capture
// such as "file:FILE=/tmp/out.raw,FORMAT=raw,SLAVE=null", which writes the
// exact stream to a file without a sound card.
#pragma once

#include <memory>
#include <string>

#include "audio/pcm_sink.h"

namespace lumeno::audio {

// The device the programs use when none is given: LUMENO_PCM_DEVICE when
// set, else "default".
std::string defaultPcmDevice();

std::unique_ptr<PcmSink> makeAlsaPcmSink(const std::string& device);

}  // namespace lumeno::audio
