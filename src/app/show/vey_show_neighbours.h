// The smaller services the show takes from other subsystems: the terrain it
// stands on, the firing-system catalogue's answers about controllers, and the
// job that loads a model. Each is made by the application for the show.
#pragma once

#include "u/value/u_val.h"

// The ground of a show.
class TerrainMesh {
public:
  // Height and normal under the ground point (x, z), found with a downward
  // ray from height 10000; 1 on failure.
  virtual int heightAt(double *outHeight, double outNormal[3], double x,
                       double z) = 0;
  virtual ~TerrainMesh() = default;
};

// The firing-system catalogue's answers the show's settings need.
class Vey_addresser {
public:
  // The rail address template of the controller's first module type (a text
  // the catalogue owns), or null when the controller is not in the catalogue.
  virtual const char16_t *
  railAddressTemplateOfController(U_symbol *controllerType) = 0;
  // The controller's defaultTimeUnit (timeUnit10ths ...), or undefined.
  virtual U_val timeUnitOfController(U_symbol *controllerType) = 0;
  // The module type's rail address template (rat, a text the catalogue
  // owns), or null when the catalogue does not know the module type or it
  // has none.
  virtual const char16_t *
  railAddressTemplateOfModuleType(U_symbol *moduleType) = 0;
  // The module type's controllerType; the fallback when the module type has
  // none; null when the module type is null or not in the catalogue.
  virtual U_symbol *controllerTypeOfModuleType(U_symbol *moduleType,
                                               U_symbol *fallback) = 0;
  virtual ~Vey_addresser() = default;
};

// A model-loading job, stepped to completion by its caller.
class Vey_modelLoadJob {
public:
  // One piece of the work; true while more work remains.
  virtual bool step() = 0;
  // The maps the job yielded (each holding archivalModelFilename), in order;
  // borrowed.
  virtual U_array *results() = 0;
  virtual ~Vey_modelLoadJob() = default;
};
