#pragma once

// Makes the real sound cards the recorder's devices: reads ALSA's capture devices once and
// installs the ALSA wave-in, mixer and playback drivers for the life of the process.
void InstallAlsaSoundCard();
