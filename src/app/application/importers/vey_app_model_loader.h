// The application's model import service: the job service of :loadModel
// requests over the application object, with this platform's model reader
// (which cannot read the format, see app/model/vey_sketchup_api.h), handing
// each model to the show that was active when its job was made.
#pragma once

#include <memory>

#include "app/model/vey_model_loader.h"

class Vey_app;
struct Vey_appFactories;

class Vey_appModelLoader : public Vey_simpleModelLoader, private Vey_modelLoaderHost {
 public:
  // The application is borrowed and outlives the loader.
  explicit Vey_appModelLoader(Vey_app* app) : Vey_simpleModelLoader(this), app_(app) {}

 private:
  K_platformApi* platform() override;
  Vey_sketchUpApi* modelReader() override { return &reader_; }
  std::unique_ptr<Vey_modelReceiver> newActiveShowReceiver() override;

  Vey_app* app_;
  Vey_sketchUpUnavailable reader_;
};

// Fills the factory table's model loader entry with Vey_appModelLoader.
void installAppModelLoader(Vey_appFactories& factories);
