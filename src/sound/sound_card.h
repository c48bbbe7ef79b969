#pragma once

// Makes the desktop's inputs the recorder's devices and installs the wave-in, mixer and playback
// drivers and the WAV file check for the life of the process: the sound server's sources while a
// server answers (waited for briefly: one that answers later is found then), ALSA's devices while
// none does.
void InstallSoundCard();
