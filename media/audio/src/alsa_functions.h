// The ALSA calls the sound output makes, as a table.  ALSA is only in
// libLumenoAudioOutput.so, which the programs load when a sink first opens
// a device (alsa_pcm_sink.cpp): a book without sound never loads it.
#pragma once

#include <alsa/asoundlib.h>

namespace lumeno::audio {

struct AlsaFunctions {
  decltype(&snd_pcm_open) open;
  decltype(&snd_pcm_set_params) setParams;
  decltype(&snd_pcm_close) close;
  decltype(&snd_pcm_hw_params_sizeof) hwParamsSize;
  decltype(&snd_pcm_hw_params_current) hwParamsCurrent;
  decltype(&snd_pcm_hw_params_can_pause) hwParamsCanPause;
  decltype(&snd_pcm_delay) delay;
  decltype(&snd_pcm_writei) writei;
  decltype(&snd_pcm_recover) recover;
  decltype(&snd_pcm_state) state;
  decltype(&snd_pcm_prepare) prepare;
  decltype(&snd_pcm_start) start;
  decltype(&snd_pcm_drop) drop;
  decltype(&snd_pcm_pause) pause;
  decltype(&snd_strerror) strerror;
  decltype(&snd_lib_error_set_handler) setErrorHandler;
};

inline constexpr char16_t kAudioOutputLibrary[] = u"libLumenoAudioOutput.so";
// The library's one entry point: `const AlsaFunctions* (*)()`.
inline constexpr char kAudioOutputEntry[] = "LumenoAudioOutput_functions";

}  // namespace lumeno::audio
