// The entry point of libLumenoAudioOutput.so (alsa_functions.h).
#include "alsa_functions.h"
#include "platform/export.h"

// Gives the sink its ALSA calls as a table of pointers, which alsa() fetches by looking this
// function up by name, so the name must stay equal to kAudioOutputEntry.
LUMENO_API const lumeno::audio::AlsaFunctions* LumenoAudioOutput_functions() {
  // The entries are matched to the members of AlsaFunctions by position alone. Close, prepare,
  // start and drop share one signature, so swapping two of them would still compile and call the
  // wrong one.
  static const lumeno::audio::AlsaFunctions functions{&snd_pcm_open,
                                                      &snd_pcm_set_params,
                                                      &snd_pcm_close,
                                                      &snd_pcm_hw_params_sizeof,
                                                      &snd_pcm_hw_params_current,
                                                      &snd_pcm_hw_params_can_pause,
                                                      &snd_pcm_delay,
                                                      &snd_pcm_writei,
                                                      &snd_pcm_recover,
                                                      &snd_pcm_state,
                                                      &snd_pcm_prepare,
                                                      &snd_pcm_start,
                                                      &snd_pcm_drop,
                                                      &snd_pcm_pause,
                                                      &snd_strerror,
                                                      &snd_lib_error_set_handler};
  // Static storage keeps the table valid after the return, as alsa() holds on to this pointer.
  return &functions;
}
