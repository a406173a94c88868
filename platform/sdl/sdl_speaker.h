// The PC speaker through the sound card; silent where there is none.
#pragma once

void speaker_open();
void speaker_close();
// True while the device plays (a tone, or the fade after it).
bool speaker_sounding();
// Pauses the device once every change has been played and the wave has faded out, so that an
// idle program does not keep the sound card's thread running.
void pause_speaker_when_silent();
