// What the icon render test needs of the renderer apart from the evaluator's
// headers (the task header declares its step function differently).
#pragma once

class K_platformApi;
struct K_platformServices;

// The GL contexts, the renderer and the particle services.
void installRenderServices(K_platformServices& services);

// The platform's renderer made and its start-up finished within the time:
// true; false without a renderer or when it did not finish.
bool rendererStarted(K_platformApi* platform, double timeoutSeconds);
