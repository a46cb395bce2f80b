// The render scene of one picture of a show for the render jobs: the
// default scene filled by the show renderer from the show's playback render
// settings, seen from the show's camera key frames at the time when it has
// any, else from where the 3D view stands (or a new one would start). Also
// the per-show numbers the jobs read (an int or a double; anything else, a
// missing one too, is 0).
#pragma once

#include "u/value/u_val.h"

class Vey_show;
class Vey_showRendererApi;

U_val vey_showFrameScene(Vey_show* show, Vey_showRendererApi* showRenderer, double timeSeconds);
// Moves a scene made by vey_showFrameScene to the camera of another time:
// all that changes from frame to frame of a movie (the particles follow
// the frame's time), so one scene serves them all.
void vey_placeFrameCamera(const U_val& scene, Vey_show* show, double timeSeconds);
double vey_showNumberSetting(Vey_show* show, U_symbol* name);
// The error map {errorMessageBig message} (the text taken over).
U_val vey_jobErrorMap(U_array* message);
U_val vey_jobErrorMap(const char16_t* message);
